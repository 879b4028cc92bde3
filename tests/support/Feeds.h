#pragma once
#include "app/MainWindow.h"

#include <QTest>

// Start-up's vendor step (news, advertisement) runs off the window's thread and shows what it
// found when it ends: a test that reads the banner, the news or their messages waits for it.
inline bool feedsSettled(const MainWindow &form, int ms = 20000) {
    return QTest::qWaitFor([&] { return !form.feedsPending(); }, ms);
}
