#include "app/UserSettings.h"

#include <QFile>

namespace {
QSettings earlierSettings() { return QSettings(QStringLiteral("Zendrik"), QStringLiteral("zendrik")); }
QSettings windowSettings() { return QSettings(QStringLiteral("zendrik"), QStringLiteral("window")); }

} // namespace

// The earlier file's keys are copied over when the new file has none, and the earlier file goes,
// so the two never disagree.
void moveEarlierUserSettings() {
    QSettings earlier = earlierSettings();
    const QStringList keys = earlier.allKeys();
    if (keys.isEmpty()) return;
    QSettings now = windowSettings();
    if (now.allKeys().isEmpty()) {
        for (const QString &key : keys) now.setValue(key, earlier.value(key));
        now.sync();
        if (now.status() != QSettings::NoError) return; // kept where it was, to be tried again
    }
    const QString file = earlier.fileName();
    earlier.clear();
    earlier.sync();
    QFile::remove(file);
}

QSettings userSettings() {
    static bool moved = false;
    if (!moved) {
        moved = true;
        moveEarlierUserSettings();
    }
    return windowSettings();
}
