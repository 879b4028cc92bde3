/*
 * Tests how MainWindow starts: what it loads from the fixture database, how its grids look, how it
 * reports a failing step, and what its banner, ticker and tool-bar buttons open. fill seeds
 * official_hs, hs_classify, case_hs and news, and writeBanner writes the image the start reads.
 * Each test builds the window, waits with feedsSettled, then looks up controls by object name.
 * RecordingPlatform captures message boxes, opened addresses and reachability checks instead of
 * acting on them. OfflineStart bundles that setup with a fixed vendor root.
 */
#include "app/AdvertBanner.h"
#include "app/MainWindow.h"
#include "app/NewsTicker.h"
#include "app/ResultTabs.h"
#include "chrome/ClickLabel.h"
#include "chrome/PictureButton.h"
#include "data/CodeCodec.h"
#include "grid/DataGrid.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/Feeds.h"
#include "support/TestDatabase.h"
#include <QFrame>
#include <QSqlRecord>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A fixture database with n rows in each result table, one update date and the given news.
void fill(TestDatabase &db, int rows, const QStringList &newsTitles, bool withDate = true) {
    for (int i = 0; i < rows; ++i) {
        // For i = 3 the plain code is 01 followed by eight zero-padded digits, 0100000003, and it
        // is stored in ScrambleCode form.
        const QString code = ScrambleCode(QStringLiteral("01%1").arg(i, 8, 10, QLatin1Char('0')));
        db.exec(QStringLiteral("insert into official_hs (id,hs_code,name,spec,low_rate,lice,reg_rate) "
                               "values (%1,'%2','商品%1','规格',10,'AB',13)")
                    .arg(i)
                    .arg(code));
        db.exec(QStringLiteral("insert into hs_classify values (%1,'%2','归类%1','说明')").arg(i).arg(code));
        // The fifth value is the update date the window shows: 2024-05-01 to 2024-05-28, cycling
        // by i % 28, or null when withDate is false.
        db.exec(QStringLiteral("insert into case_hs values (%1,'案例%1','%2','要素',%3,'2024-01-01',0,'')")
                    .arg(i)
                    .arg(code, withDate ? QStringLiteral("'2024-05-%1'").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                        : QStringLiteral("null")));
    }
    for (int i = 0; i < newsTitles.size(); ++i)
        db.exec(QStringLiteral("insert into news values ('%1','%2')").arg(100 + i).arg(newsTitles[i]));
}

void writeBanner(const TestDatabase &db) {
    QDir(db.dir()).mkpath(QStringLiteral("images"));
    // 385 by 65 is the pixmap size the tests later expect on the logo label.
    QImage banner(385, 65, QImage::Format_RGB888);
    banner.fill(Qt::darkCyan);
    // The file goes to the database directory plus images/banner.bmp, the same path the
    // missing-banner case expects in its message.
    ASSERT_TRUE(banner.save(db.dir() + QStringLiteral("images/banner.bmp"), "BMP"));
}

// An offline start against a fixture with the given rows and news, the vendor root set so
// opened addresses can be checked.
struct OfflineStart {
    // As the first member, it is constructed before the window and destroyed after it, so the
    // window can report through it for its whole life.
    RecordingPlatform platform;
    TestDatabase db;
    std::unique_ptr<MainWindow> form;
    OfflineStart(int rows, const QStringList &news) {
        // The root is set before the window is built, because the start checks reachability
        // against it and derives the banner and news addresses from it.
        platform.root = QStringLiteral("http://vendor.test");
        fill(db, rows, news);
        writeBanner(db);
        form = std::make_unique<MainWindow>();
        // A start that does not settle is recorded as a failure, but the test continues with the
        // window as built.
        EXPECT_TRUE(feedsSettled(*form));
    }
};

QStringList boxTexts(const RecordingPlatform &p) {
    QStringList out;
    // Caption and text are joined so that a failing expectation prints every box readably.
    for (const auto &b : p.boxes) out << b.caption + u'|' + b.text;
    return out;
}

} // namespace

TEST(Startup, LoadsDateNewsAndTheFirstTwentyRowsOfEachTable) {
    struct Case {
        int rows;
        int shown;
    } cases[] = {{0, 0}, {3, 3}, {20, 20}, {25, 20}};
    for (const Case &c : cases) {
        RecordingPlatform platform;
        TestDatabase db;
        fill(db, c.rows, {QStringLiteral("第一条"), QStringLiteral("第二条")});
        // With no seeded rows, one case under another code is added. The case grid then shows one
        // row, and the date label reads its 2023-01-01.
        if (c.rows == 0)
            db.exec(QStringLiteral("insert into case_hs values (1,'x','%1','y','2023-01-01','',0,'')")
                        .arg(ScrambleCode(QStringLiteral("9999"))));
        writeBanner(db);
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        EXPECT_TRUE(platform.boxes.isEmpty()) << boxTexts(platform).join(u'\n').toStdString();
        EXPECT_EQ(control<DataGrid>(form, "dbgrd1")->model()->rowCount(), c.shown) << c.rows;
        EXPECT_EQ(control<DataGrid>(form, "dbgrd2")->model()->rowCount(), c.shown) << c.rows;
        EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->model()->rowCount(), c.rows == 0 ? 1 : c.shown) << c.rows;
        // The label shows the latest case date. Rows i = 0..n-1 get days 1..n while n is at most
        // 28, so 3 rows give 2024-05-03 and 25 rows give 2024-05-25.
        EXPECT_EQ(control<QLabel>(form, "lbl8")->text(),
                  c.rows == 0
                      ? QStringLiteral("数据更新时间:2023-01-01")
                      : QStringLiteral("数据更新时间:2024-05-%1").arg(std::min(c.rows, 28), 2, 10, QLatin1Char('0')));
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text(), QStringLiteral("第一条"));
        // The ticker starts on the first title, whose id is 100.
        EXPECT_EQ(form.ticker()->shownId(), QStringLiteral("100"));
    }
}

TEST(Startup, RulingAndCaseGridsListTheirFirstRowsInScrambledCodeOrder) {
    RecordingPlatform platform;
    TestDatabase db;
    fill(db, 25, {QStringLiteral("n")});
    writeBanner(db);
    MainWindow form;
    ASSERT_TRUE(feedsSettled(form));
    QStringList expected;
    // The case query must return all 25 codes in ScrambleCode form, sorted as strings and cut to
    // the first 20, in that order.
    for (int i = 0; i < 25; ++i) expected << ScrambleCode(QStringLiteral("01%1").arg(i, 8, 10, QLatin1Char('0')));
    std::sort(expected.begin(), expected.end());
    expected = expected.mid(0, 20);
    QStringList shown;
    for (int r = 0; r < form.results()->query(SearchTables::CaseHs).model()->rowCount(); ++r)
        shown
            << form.results()->query(SearchTables::CaseHs).model()->record(r).value(QStringLiteral("code")).toString();
    EXPECT_EQ(shown, expected);
}

TEST(Startup, GridLooksSetAtCreation) {
    RecordingPlatform platform;
    TestDatabase db;
    fill(db, 5, {QStringLiteral("n")});
    writeBanner(db);
    MainWindow form;
    ASSERT_TRUE(feedsSettled(form));
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->columnWidth(0), 70);
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->columnWidth(1), 180);
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->columnWidth(2), 300);
    // Each grid keeps its own row height, while all six share the tinted alternate row colour.
    EXPECT_EQ(control<DataGrid>(form, "dbgrd1")->rowHeight(), 26);
    EXPECT_EQ(control<DataGrid>(form, "dbgrd2")->rowHeight(), 28);
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->rowHeight(), 28);
    EXPECT_EQ(control<DataGrid>(form, "dbgrd4")->rowHeight(), 16);
    for (DataGrid *g :
         {control<DataGrid>(form, "dbgrd1"), control<DataGrid>(form, "dbgrd2"), control<DataGrid>(form, "dbgrd3"),
          control<DataGrid>(form, "dbgrd4"), control<DataGrid>(form, "dbgrd5"), control<DataGrid>(form, "dbgrd6")})
        EXPECT_EQ(g->gridModel()->evenRowColor(), QColor(247, 248, 251));
    // Only the first result grid is visible at start; the other grids, both panels and the second
    // return button are hidden.
    EXPECT_FALSE(control<DataGrid>(form, "dbgrd1")->isHidden());
    EXPECT_TRUE(control<DataGrid>(form, "dbgrd2")->isHidden());
    EXPECT_TRUE(control<DataGrid>(form, "dbgrd3")->isHidden());
    EXPECT_TRUE(control<QFrame>(form, "pnl2")->isHidden());
    EXPECT_TRUE(control<QFrame>(form, "pnl3")->isHidden());
    EXPECT_TRUE(control<PictureButton>(form, "imgreturn1")->isHidden());
    EXPECT_EQ(control<QWidget>(form, "client")->size(), QSize(838, 560));
}

TEST(Startup, FailuresStopTheSequenceAtTheirStep) {
    enum Setup { MissingFile, NullNewsTitle, MissingBanner };
    struct Case {
        Setup setup;
        QString message;
        bool dateSet;
        bool newsSet;
    } cases[] = {
        {NullNewsTitle, QStringLiteral("Could not convert variant of type (Null) into type (String)"), true, false},
        {MissingBanner, QString(), false, false}, // no cases, so no date: the banner comes last
        {MissingFile, QString(), false, false},
    };
    for (const Case &c : cases) {
        RecordingPlatform platform;
        // Only MissingFile builds the fixture without a database file.
        TestDatabase db(c.setup != MissingFile);
        if (c.setup == NullNewsTitle) {
            fill(db, 3, {});
            // A news row with a null title makes the news step fail when it converts the title to
            // a string.
            db.exec(QStringLiteral("insert into news values ('1', null)"));
        }
        if (c.setup != MissingBanner) writeBanner(db);
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        // Each failure stops the start at its step and reports exactly one Stop box captioned with
        // the application title.
        ASSERT_EQ(platform.boxes.size(), 1) << int(c.setup);
        EXPECT_EQ(platform.boxes[0].caption, Platform::applicationTitle());
        EXPECT_EQ(platform.boxes[0].icon, Platform::Icon::Stop);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(platform.boxes[0].text, c.message) << int(c.setup);
        }
        if (c.setup == MissingBanner) {
            EXPECT_EQ(
                platform.boxes[0].text,
                QStringLiteral("Cannot open file \"%1images/banner.bmp\". No such file or directory").arg(db.dir()));
        }
        if (c.setup == MissingFile) {
            EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("quorvel.mdb")));
            EXPECT_FALSE(QFile::exists(db.file())) << "the database file must never be created";
        }
        EXPECT_EQ(control<QLabel>(form, "lbl8")->text().isEmpty(), !c.dateSet) << int(c.setup);
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text().isEmpty(), !c.newsSet) << int(c.setup);
        // Even the null-news case, which seeds three rows, shows none, so the grids are filled
        // only after the news step.
        EXPECT_EQ(control<DataGrid>(form, "dbgrd1")->model()->rowCount(), 0);
        EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->model()->rowCount(), 0);
        // The ticker never fails, with or without news lists.
        form.ticker()->advance();
    }
}

// Reference data alone is enough: without cases, without update dates or without news the
// window starts completely, with an empty update-date label or an idle ticker.
TEST(Startup, StartsCompletelyWithoutCasesDatesOrNews) {
    enum Setup { NoCases, NoDates, NoNews };
    for (Setup setup : {NoCases, NoDates, NoNews}) {
        RecordingPlatform platform;
        TestDatabase db;
        // NoDates seeds cases with null dates, and NoNews seeds no titles.
        fill(db, 3, setup == NoNews ? QStringList() : QStringList{QStringLiteral("n")}, setup != NoDates);
        if (setup == NoCases) db.exec(QStringLiteral("delete from case_hs"));
        writeBanner(db);
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        EXPECT_EQ(boxTexts(platform), QStringList()) << int(setup);
        EXPECT_EQ(control<DataGrid>(form, "dbgrd1")->model()->rowCount(), 3) << int(setup);
        EXPECT_EQ(control<DataGrid>(form, "dbgrd2")->model()->rowCount(), 3) << int(setup);
        EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->model()->rowCount(), setup == NoCases ? 0 : 3) << int(setup);
        // The date label is set only for NoNews: NoCases has no case row, and NoDates has cases
        // without dates.
        EXPECT_EQ(control<QLabel>(form, "lbl8")->text().isEmpty(), setup != NoNews) << int(setup);
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text().isEmpty(), setup == NoNews) << int(setup);
        // The banner still loads in every setup.
        EXPECT_EQ(control<ClickLabel>(form, "imgLogo")->pixmap().size(), QSize(385, 65)) << int(setup);
        form.ticker()->advance(); // idle without titles
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text().isEmpty(), setup == NoNews) << int(setup);
    }
}

// The demo's made-up rows say so in the caption; real data, or a database made before the mark
// existed, keeps the plain caption.
TEST(Startup, CaptionSaysWhenTheDataIsMadeUp) {
    // The plain caption is the one the window takes when data_origin marks nothing.
    const QString plain = QStringLiteral("Zendrik查-商品编码查询工具");
    const struct {
        const char *setup;
        QString caption;
    } cases[] = {
        {"insert into data_origin values ('invented')", plain + QStringLiteral("（演示数据，内容为虚构）")},
        {"delete from data_origin", plain},
        {"drop table data_origin", plain},
    };
    for (const auto &c : cases) {
        RecordingPlatform platform;
        TestDatabase db;
        fill(db, 2, {QStringLiteral("n")});
        // Each setup changes data_origin after fill and before the window reads it: an 'invented'
        // row, an empty table, or no table at all.
        db.exec(QString::fromLatin1(c.setup));
        writeBanner(db);
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        EXPECT_EQ(form.windowTitle(), c.caption) << c.setup;
        // Even a missing data_origin table raises no message box.
        EXPECT_EQ(boxTexts(platform), QStringList()) << c.setup;
    }
}

TEST(Startup, OfflineShowsTheBannerAndTheFallbackLink) {
    OfflineStart start(2, {QStringLiteral("n")});
    RecordingPlatform &platform = start.platform;
    MainWindow &form = *start.form;
    // The start checks reachability once, against the root alone.
    EXPECT_EQ(platform.reachabilityTests, QStringList{QStringLiteral("http://vendor.test")});
    EXPECT_EQ(control<ClickLabel>(form, "imgLogo")->pixmap().size(), QSize(385, 65));
    // The banner address is the root plus /ad/customs.html, and lbl13 shows the root's host
    // without its scheme.
    EXPECT_EQ(form.banner()->address(), QStringLiteral("http://vendor.test/ad/customs.html"));
    EXPECT_EQ(control<ClickLabel>(form, "lbl13")->text(), QStringLiteral("Zendrik网  vendor.test"));
    click(control<ClickLabel>(form, "imgLogo"));
    click(control<ClickLabel>(form, "lbl13"));
    // Clicking the logo opens the banner address and clicking lbl13 opens the root, in click
    // order.
    EXPECT_EQ(platform.opened, (QStringList{QStringLiteral("http://vendor.test/ad/customs.html"),
                                            QStringLiteral("http://vendor.test")}));
}

TEST(Startup, TickerShowsTheFirstTitleForTwoPeriodsThenEachInTurn) {
    OfflineStart start(1, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    RecordingPlatform &platform = start.platform;
    MainWindow &form = *start.form;
    // The label's text before any advance is the first entry.
    QStringList seen{control<ClickLabel>(form, "lbl9")->text()};
    for (int i = 0; i < 5; ++i) {
        form.ticker()->advance();
        seen << control<ClickLabel>(form, "lbl9")->text();
        // Each click opens the news page of the title shown at that moment.
        click(control<ClickLabel>(form, "lbl9"));
    }
    // 甲 stays through the first advance; after that, each advance moves one title on and wraps
    // from 丙 back to 甲.
    EXPECT_EQ(seen, (QStringList{"甲", "甲", "乙", "丙", "甲", "乙"}));
    // The first click was on 甲, id 100, and the last was on 乙, id 101.
    EXPECT_EQ(platform.opened.first(), QStringLiteral("http://vendor.test//news/viewNews-100.html"));
    EXPECT_EQ(platform.opened.last(), QStringLiteral("http://vendor.test//news/viewNews-101.html"));
}

TEST(Startup, ToolBarButtonsOpenWindowsAndEndTheProgram) {
    OfflineStart start(2, {QStringLiteral("n")});
    RecordingPlatform &platform = start.platform;
    MainWindow &form = *start.form;
    form.show();
    // This click lands at (40, 40) inside the picture button, replacing the shared helper for this
    // test.
    auto click = [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(40, 40)); };
    auto visible = [](const char *className) {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits(className) && w->isVisible()) ++n;
        return n;
    };
    click(control<PictureButton>(form, "imgabout"));
    click(control<PictureButton>(form, "imgabout"));
    // Each click opens a new About window, so two clicks leave two visible.
    EXPECT_EQ(visible("AboutWindow"), 2);
    click(control<PictureButton>(form, "imgupdate"));
    click(control<PictureButton>(form, "imgupdate"));
    EXPECT_EQ(visible("ImportWindow"), 2);
    // Each update click also opens the download page once.
    EXPECT_EQ(platform.opened, (QStringList{"http://vendor.test/download/toDownloadSoftware-2.html",
                                            "http://vendor.test/download/toDownloadSoftware-2.html"}));
    // The exit button ends the message loop; the ticker keeps its news (no close request).
    QTimer::singleShot(0, &form, [&] { click(control<PictureButton>(form, "imgreturn")); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.ticker()->titles().isEmpty());
    // The About and Import windows are deleted here so they do not outlive the test as top-level
    // widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &form && (w->inherits("AboutWindow") || w->inherits("ImportWindow"))) delete w;
}
