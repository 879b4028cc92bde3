/*
 * Drives the main window's search the way a user does: keystrokes into the code and name boxes,
 * Enter or the query button, then the three grids are read back. The `SearchWindow` fixture writes
 * the same twelve rows into official_hs, hs_classify and case_hs, stored with scrambled codes,
 * adds a titled news row and the banner image, and only then builds the window. `column` reads
 * each grid's displayed text, sorted, so row order does not matter. Separate tests check the
 * statements `SearchStatements` builds for a file and a server store, the Ctrl+F find dialog,
 * one-row wheel steps, a failed start-up and a failing statement. A parameterised test repeats
 * control-character trimming on both store kinds.
 */
#include "app/MainWindow.h"
#include "chrome/PictureButton.h"
#include "data/CodeCodec.h"
#include "data/DatabasePath.h"
#include "data/FileStore.h"
#include "data/ServerStore.h"
#include "data/StoreConfig.h"
#include "grid/DataGrid.h"
#include "grid/FindDialog.h"
#include "platform/RecordingPlatform.h"
#include "search/SearchStatements.h"
#include "support/Controls.h"
#include "support/LookupFixture.h"
#include "support/StoreFixture.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One fixture row: a plain code and its name.
struct Row {
    const char *code;
    const char *name;
};
// Names and codes chosen so that prefixes, fragments, case and wildcards can be told apart.
const Row kRows[] = {
    {"7208510000", "热轧钢板"},     {"7208520000", "热轧钢板(厚)"}, {"7210490000", "镀锌钢板"},
    {"7304190000", "无缝钢管"},     {"5201000000", "未梳棉花"},     {"8501109101", "微电机"},
    {"8471300000", "便携式计算机"}, {"8471410000", "ABS Computer"}, {"2204210000", "Tom's wine"},
    {"3926909090", "塑料制品100%"}, {"0101210010", "改良种用马"},   {"720851001099", "热轧钢板长码"},
};

// Each test gets a fresh database and main window; `platform.boxes` records every message box.
class SearchWindow : public ::testing::Test {
protected:
    // Ids run from 1 to 12 and are shared by the three tables, so every grid gets the same rows.
    void SetUp() override {
        int id = 0;
        for (const Row &r : kRows) {
            const QString code = ScrambleCode(QString::fromUtf8(r.code));
            // The name is spliced into an SQL literal, so apostrophes are doubled for "Tom's
            // wine".
            const QString name = QString::fromUtf8(r.name).replace(u'\'', QStringLiteral("''"));
            ++id;
            db.exec(QStringLiteral("insert into official_hs (id,hs_code,name,spec,low_rate,lice,reg_rate) "
                                   "values (%1,'%2','%3','要素',6.5,'AB',13)")
                        .arg(id)
                        .arg(code, name));
            db.exec(QStringLiteral("insert into hs_classify values (%1,'%2','%3','说明')").arg(id).arg(code, name));
            // case_hs takes the name before the code, hence '%3' then '%2' here.
            db.exec(QStringLiteral("insert into case_hs values (%1,'%3','%2','要素','2024-01-01','2024-01-01',0,'')")
                        .arg(id)
                        .arg(code, name));
        }
        // A news row with a title lets start-up run to the end (compare `SearchAfterFailedStart`,
        // whose title is null).
        db.exec(QStringLiteral("insert into news values ('1','t')"));
        QDir(db.dir()).mkpath(QStringLiteral("images"));
        // The same 385×65 banner that every test here writes into images before a main window is
        // built.
        QImage(385, 65, QImage::Format_RGB888).save(db.dir() + QStringLiteral("images/banner.bmp"), "BMP");
        form = std::make_unique<MainWindow>();
        form->show();
        // Start-up raised no box, so the box checks in each test concern only its own actions.
        ASSERT_TRUE(platform.boxes.isEmpty());
    }

    // Types into the boxes as a user does and presses Enter in the name box.
    void search(const QString &code, const QString &name) {
        // Both boxes are cleared because `type` appends characters and never replaces them.
        control<QLineEdit>(*form, "edtCode")->clear();
        control<QLineEdit>(*form, "edtName")->clear();
        type(control<QLineEdit>(*form, "edtCode"), code);
        type(control<QLineEdit>(*form, "edtName"), name);
        QTest::keyClick(control<QLineEdit>(*form, "edtName"), Qt::Key_Return);
    }

    // Key presses carrying each character as its text, as an input method delivers Chinese.
    static void type(QWidget *w, const QString &text) {
        // One event per character. The text rides on the event, since `Key_unknown` carries no
        // character of its own.
        for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    // `fetchAll` first, so rows the model has not fetched yet are counted too. Texts come from
    // `gridModel()->text`, the displayed form (plain codes, not the stored ones), and are sorted
    // before comparing.
    static QStringList column(DataGrid *grid, int col) {
        QStringList out;
        grid->gridModel()->fetchAll();
        for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->gridModel()->text(r, col);
        out.sort();
        return out;
    }

    // Declared before `form`, so the recorder exists before the window raises anything and
    // outlives it.
    RecordingPlatform platform;
    TestDatabase db;
    std::unique_ptr<MainWindow> form;
};

} // namespace

// Each case runs a full search and compares the codes in the first two grids. The case grid is
// compared by count only, because it shows codes in a shorter dotted form.
TEST_F(SearchWindow, FindsRowsByPrefixFragmentOrBoth) {
    struct Case {
        QString code, name;
        QStringList codes; // plain codes found, the same in all three tables
    } cases[] = {
        {"7208", "", {"7208510000", "7208520000", "720851001099"}},
        {"  7208\t", "", {"7208510000", "7208520000", "720851001099"}},
        {"", "钢板", {"7208510000", "7208520000", "7210490000", "720851001099"}},
        {"73", "钢管", {"7304190000"}},
        {"7208", "镀锌", {}},
        {"", "computer", {"8471410000"}}, // Latin letters ignore case
        {"", "abs", {"8471410000"}},
        // Codes as documents and the case grid write them: dots, spaces, full-width digits.
        {"7208.51", "", {"7208510000", "720851001099"}},
        {"7208 52", "", {"7208520000"}},
        {"0101.21.00.10", "", {"0101210010"}},
        {"01012100.10", "", {"0101210010"}},
        {"８４７１．３０", "", {"8471300000"}},
        {"7208.", "", {"7208510000", "7208520000", "720851001099"}},
        {"72a8", "", {}}, // what is not a code still finds nothing
        {"72_8", "", {}}, // '_' in the code box matches only itself
        {"", "热轧_板", {"7208510000", "7208520000", "720851001099"}}, // '_' is one character
        {"", "轧%(厚", {"7208520000"}}, // '%' is any run
        {"", "Tom's", {"2204210000"}}, // an apostrophe is searched for, not an error
        {"", "100%", {"3926909090"}},
    };
    // A case that raises a box prints that box's text. The list is cleared at the end of every
    // pass, so a box is charged to its own case.
    for (const Case &c : cases) {
        search(c.code, c.name);
        EXPECT_TRUE(platform.boxes.isEmpty())
            << c.name.toStdString() << ": " << (platform.boxes.isEmpty() ? "" : platform.boxes[0].text.toStdString());
        QStringList expected = c.codes;
        expected.sort();
        EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd1"), 0), expected)
            << c.code.toStdString() << "|" << c.name.toStdString();
        EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd2"), 0), expected)
            << c.code.toStdString() << "|" << c.name.toStdString();
        // Only the count here: case codes display in their dotted form, for example 7208510000 as
        // 72085100.
        EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd3"), 0).size(), expected.size());
        platform.boxes.clear();
    }
}

// A whitespace-only code and name count as both empty. The warning shows and the grid keeps the
// previous search's rows.
TEST_F(SearchWindow, BothBoxesEmptyShowsTheWarningAndKeepsTheRows) {
    search(QStringLiteral("7208"), QString());
    const int rows = control<DataGrid>(*form, "dbgrd1")->model()->rowCount();
    search(QStringLiteral("   "), QStringLiteral(" "));
    EXPECT_TRUE(control<QLabel>(*form, "lbl6")->isVisible());
    EXPECT_EQ(control<QLabel>(*form, "lbl6")->text(), QStringLiteral("商品编码和品名不能都为空！"));
    EXPECT_EQ(control<DataGrid>(*form, "dbgrd1")->model()->rowCount(), rows);
    // Enter in the code box runs the search too; a tab click hides the warning.
    control<QLineEdit>(*form, "edtName")->clear();
    // With the name cleared and the code still "   ", Return in the code box searches, and the
    // warning shows again.
    QTest::keyClick(control<QLineEdit>(*form, "edtCode"), Qt::Key_Return);
    EXPECT_TRUE(control<QLabel>(*form, "lbl6")->isVisible());
    // The tab switch hides the warning and shows the case grid in place of the official one.
    QTest::mouseClick(control<PictureButton>(*form, "imgtab3"), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(control<QLabel>(*form, "lbl6")->isVisible());
    EXPECT_TRUE(control<DataGrid>(*form, "dbgrd3")->isVisible());
    EXPECT_FALSE(control<DataGrid>(*form, "dbgrd1")->isVisible());
}

// After choosing the second tab, a search leaves that grid showing while still filling the others;
// both are checked below.
TEST_F(SearchWindow, SearchKeepsTheVisibleGridAndTheButtonRunsIt) {
    QTest::mouseClick(control<PictureButton>(*form, "imgtab2"), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(control<DataGrid>(*form, "dbgrd2")->isVisible());
    type(control<QLineEdit>(*form, "edtCode"), QStringLiteral("5201"));
    QTest::mouseClick(control<PictureButton>(*form, "imgQuery"), Qt::LeftButton, {}, QPoint(36, 16));
    EXPECT_TRUE(control<DataGrid>(*form, "dbgrd2")->isVisible());
    EXPECT_FALSE(control<DataGrid>(*form, "dbgrd1")->isVisible());
    EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd1"), 0), QStringList{"5201000000"});
    EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd3"), 1), QStringList{"未梳棉花"});
}

TEST_F(SearchWindow, CaseCodesShowTheirDotAndOtherCodesShowPlain) {
    search(QStringLiteral("72085"), QString());
    // 7208510000 ends in 00: no dot; 720851001099 has 10 at characters 9-10 and loses the rest.
    EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd3"), 0), (QStringList{"72085100", "72085100.10", "72085200"}));
    // Sorted as strings, 720851001099 falls between 7208510000 and 7208520000.
    EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd1"), 0), (QStringList{"7208510000", "720851001099", "7208520000"}));
}

// The statements run official_hs, hs_classify, case_hs in turn. Dropping hs_classify makes the
// second one fail: the first grid shows the new search, the second is empty, and the third keeps
// the earlier three rows.
TEST_F(SearchWindow, AFailingStatementKeepsEarlierResultsAndLeavesLaterOnes) {
    search(QStringLiteral("7208"), QString());
    db.exec(QStringLiteral("drop table hs_classify"));
    Platform::setApplicationTitle(QStringLiteral("Zendrik查")); // as the program sets it
    search(QStringLiteral("5201"), QString());
    // Reset so no later test in the process sees this caption.
    Platform::setApplicationTitle(QString());
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].caption, QStringLiteral("Zendrik查"));
    EXPECT_EQ(platform.boxes[0].icon, Platform::Icon::Stop);
    EXPECT_TRUE(platform.boxes[0].text.contains(QStringLiteral("hs_classify")));
    EXPECT_EQ(column(control<DataGrid>(*form, "dbgrd1"), 0), QStringList{"5201000000"}); // ran before the failure
    EXPECT_EQ(control<DataGrid>(*form, "dbgrd2")->model()->rowCount(), 0); // the failing one is closed
    EXPECT_EQ(control<DataGrid>(*form, "dbgrd3")->model()->rowCount(), 3); // still the previous result
}

// Backgrounds alternate white and (247,248,251) by record number: rows 0 and 2 white, row 1
// tinted.
TEST_F(SearchWindow, RowsAreColouredByRecordNumberAndTheWheelMovesOneRow) {
    search(QString(), QStringLiteral("钢"));
    DataGrid *g = control<DataGrid>(*form, "dbgrd1");
    ASSERT_GE(g->model()->rowCount(), 3);
    EXPECT_EQ(g->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(g->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(247, 248, 251));
    EXPECT_EQ(g->model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 1));
    // Sends a vertical wheel turn of the given angle to the viewport; -120 is one notch away from
    // the user.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), g->mapToGlobal(QPointF(50, 50)), {}, {0, delta}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &e);
    };
    // Offscreen, the window has to be made active by hand before focus can be checked.
    QApplication::setActiveWindow(form.get());
    g->setFocus();
    ASSERT_TRUE(g->hasFocus());
    wheel(-120);
    EXPECT_EQ(g->currentIndex().row(), 1);
    wheel(-360); // a big step is still one row
    EXPECT_EQ(g->currentIndex().row(), 2);
    wheel(120);
    EXPECT_EQ(g->currentIndex().row(), 1);
}

// `SearchQuery`'s `rows()` yields a `Statement`: fixed SQL text plus the bound values. Codes
// become a scrambled prefix with a trailing '%', and names get '%' on both sides.
TEST(SearchStatementsText, AreBuiltFromTheFixedFragmentsWithEveryValueBound) {
    using namespace SearchStatements;
    const auto file = std::make_shared<FileStore>(QSet<QString>{});
    const auto server = std::make_shared<ServerStore>(QSet<QString>{}, QSet<QString>{});
    const auto text = [](const std::shared_ptr<const Store> &store, Table table, const char *code, const char *name) {
        return SearchQuery(store, terms(table, QString::fromUtf8(code), QString::fromUtf8(name)),
                           SearchPlan::Plan::AsWritten)
            .rows();
    };
    const QString scrambled = ScrambleCode(QStringLiteral("0101"));
    EXPECT_EQ(text(file, CaseHs, "0101", ""),
              Statement("select id,code,name,spec from case_hs where code like ? order by code", {scrambled + u'%'}));
    EXPECT_EQ(text(file, OfficialHs, "01", "马"),
              Statement("select id,hs_code,name,spec,low_rate,lice,reg_rate,'查看详情' as b from official_hs "
                        "where hs_code like ? and name like ? order by hs_code",
                        {QStringLiteral("6EF2%"), QStringLiteral("%马%")}));
    // An apostrophe is a value like any other.
    EXPECT_EQ(text(file, HsClassify, "", "a'b"),
              Statement("select id,code_t,g_name,class_spec from hs_classify where g_name like ? order by code_t",
                        {QStringLiteral("%a'b%")}));
    // The server compares A-Z folded on both sides and orders equal codes as written.
    EXPECT_EQ(text(server, CaseHs, "0101", "AbC"),
              Statement("select id,code,name,spec from case_hs where zendrik_nocase(code) like ? escape '' and "
                        "zendrik_nocase(name) like ? escape '' order by zendrik_nocase(code), rowid",
                        {scrambled.toLower() + u'%', QStringLiteral("%abc%")}));
    // `trimmed` drops ASCII whitespace at both ends only.
    EXPECT_EQ(trimmed(QStringLiteral("\t 12 3\n")), QStringLiteral("12 3"));
    // The full-width space U+3000 is not removed at the ends.
    EXPECT_EQ(trimmed(QStringLiteral("\u300012\u3000")), QStringLiteral("\u300012\u3000")); // full-width space stays
}

// A name of "%" matches every row. The dialog starts on displayed text.
TEST_F(SearchWindow, CtrlFFindsRowsByTheirDisplayedText) {
    search(QString(), QStringLiteral("%")); // every row
    DataGrid *g = control<DataGrid>(*form, "dbgrd1");
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F, Qt::ControlModifier);
    FindDialog *d = g->findDialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_TRUE(d->displayedText->isChecked());
    struct Case {
        QString text;
        bool displayed, whole, beginning, matchCase;
        QString foundCode; // empty: nothing found
    } cases[] = {
        {"7304190000", true, false, false, false, "7304190000"},
        {"7304190000", false, false, false, false, ""}, // stored codes are scrambled
        {"04190", true, false, false, false, "7304190000"},
        {"04190", true, true, false, false, ""},
        {"04190", true, false, true, false, ""},
        {"7304", true, false, true, false, "7304190000"},
        {"abs computer", true, false, false, false, "8471410000"},
        {"abs computer", true, false, false, true, ""},
        {"便携", true, false, false, false, "8471300000"},
    };
    // Every case starts from the first row and sets all options, so no case depends on the one
    // before.
    for (const Case &c : cases) {
        g->setCurrentIndex(g->model()->index(0, 0));
        d->text->setEditText(c.text);
        d->displayedText->setChecked(c.displayed);
        (c.whole ? d->wholeValue : c.beginning ? d->beginning : d->anywhere)->setChecked(true);
        d->matchCase->setChecked(c.matchCase);
        const bool found = d->findNext();
        EXPECT_EQ(found, !c.foundCode.isEmpty()) << c.text.toStdString();
        if (found) {
            EXPECT_EQ(g->gridModel()->text(g->currentIndex().row(), 0), c.foundCode) << c.text.toStdString();
        }
    }
    // The text box's drop-down keeps earlier search texts; nine searches with four distinct texts
    // leave at least three.
    EXPECT_GE(d->text->count(), 3) << "texts searched before are offered again";
}

// 'ZZ12' is not a scrambled code. The grid shows it unchanged instead of failing, and painting the
// grid raises no box either.
TEST_F(SearchWindow, AStoredCodeThatIsNotScrambledTextShowsAsStored) {
    db.exec(QStringLiteral("insert into official_hs (id,hs_code,name) values (99,'ZZ12','坏编码')"));
    search(QString(), QStringLiteral("坏编码"));
    ASSERT_EQ(control<DataGrid>(*form, "dbgrd1")->model()->rowCount(), 1);
    EXPECT_EQ(control<DataGrid>(*form, "dbgrd1")->gridModel()->text(0, 0), QStringLiteral("ZZ12"));
    control<DataGrid>(*form, "dbgrd1")->grab(); // painting it raises nothing
    EXPECT_TRUE(platform.boxes.isEmpty());
}

// A new result puts the current row on row 0, so one notch down lands on row 1, not row 0.
TEST_F(SearchWindow, AResultStandsOnItsFirstRowSoTheFirstWheelTurnMovesToTheSecond) {
    search(QString(), QStringLiteral("钢"));
    DataGrid *g = control<DataGrid>(*form, "dbgrd1");
    ASSERT_GE(g->model()->rowCount(), 2);
    EXPECT_EQ(g->currentIndex().row(), 0);
    QApplication::setActiveWindow(form.get());
    g->setFocus();
    QWheelEvent e(QPointF(50, 50), g->mapToGlobal(QPointF(50, 50)), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(g->viewport(), &e);
    EXPECT_EQ(g->currentIndex().row(), 1);
}

// A null news title makes the main window's constructor raise one conversion box. Searching
// afterwards raises no second box and still fills the case grid.
TEST(SearchAfterFailedStart, ShowsItsRows) {
    // Start-up ends early (a news item without a title), before the grids are linked; a search
    // still shows rows.
    RecordingPlatform platform;
    TestDatabase db;
    db.exec(QStringLiteral("insert into news values ('1', null)"));
    db.exec(QStringLiteral("insert into case_hs values (1,'热轧钢板','%1','s','2024-01-01','',0,'')")
                .arg(ScrambleCode(QStringLiteral("7208510000"))));
    QDir(db.dir()).mkpath(QStringLiteral("images"));
    QImage(385, 65, QImage::Format_RGB888).save(db.dir() + QStringLiteral("images/banner.bmp"), "BMP");
    MainWindow form;
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    control<QLineEdit>(form, "edtCode")->setText(QStringLiteral("7208"));
    click(control<PictureButton>(form, "imgQuery"));
    EXPECT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->model()->rowCount(), 1);
    // The case grid shows the code in its dotted short form.
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->gridModel()->text(0, 0), QStringLiteral("72085100"));
}

// A code pasted with control characters around it (from a spreadsheet, a terminal, a scanner) is
// trimmed of every character of code 32 or less, as the name is; inside the code they stay, so
// such a code finds nothing. Dotted and spaced codes are still found. On the file and a server.
class TrimmedCodeBox : public ::testing::TestWithParam<StoreKind> {};

TEST_P(TrimmedCodeBox, TrimsEveryControlCharacterAroundTheCode) {
    RecordingPlatform platform;
    StoreFixture store(GetParam());
    SKIP_WITHOUT_STORE(store);
    // Only the start-up rows plus three official_hs rows, all named '钢', so each search is told
    // apart by code alone.
    store.exec(LookupFixture::startupStatements());
    int id = 0;
    for (const char *code : {"7208510000", "7208520000", "0101210010"})
        store.exec({QStringLiteral("insert into official_hs (id,hs_code,name,spec,low_rate,lice,reg_rate) "
                                   "values (%1,'%2','钢','要素',6.5,'AB',13)")
                        .arg(++id)
                        .arg(ScrambleCode(QString::fromUtf8(code)))});
    // A server's window: the configuration names it, the folder holds the banner only.
    std::optional<TestDatabase> folder;
    QString config;
    if (GetParam() == StoreKind::Server) {
        folder.emplace(false);
        // For a server, a copy of the store's configuration is put where the program looks under
        // `XDG_CONFIG_HOME`. `QFile::copy` does not overwrite, hence the remove first.
        config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/zendrik/zendrik.conf");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(config).path()));
        QFile::remove(config);
        ASSERT_TRUE(QFile::copy(StoreConfig::fileOf(store.connectionString()), config));
    }
    // Removes the copied configuration even when an `ASSERT` leaves the test early. With the file
    // store the path is empty and nothing is removed.
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } removeConfig{config};
    // The banner goes into images beside the executable, which is where a server-backed window
    // looks for it.
    const QString images = DatabasePath::besideExecutable(QStringLiteral("images"));
    QDir().mkpath(images);
    QImage(385, 65, QImage::Format_RGB888).save(images + QStringLiteral("/banner.bmp"), "BMP");

    MainWindow form;
    form.show();
    // gtest evaluates the streamed text only when the assertion fails, so `boxes[0]` is never read
    // from an empty list.
    ASSERT_TRUE(platform.boxes.isEmpty()) << platform.boxes[0].text.toStdString();
    auto *codeBox = control<QLineEdit>(form, "edtCode");
    auto *grid = control<DataGrid>(form, "dbgrd1");
    auto *warning = control<QLabel>(form, "lbl6");
    // Pastes into the code box, as the user does, and presses Enter.
    const auto search = [&](const QString &text) {
        codeBox->clear();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(codeBox, Qt::Key_V, Qt::ControlModifier);
        if (codeBox->text() != text) codeBox->setText(text); // a line break the box would not paste
        QTest::keyClick(codeBox, Qt::Key_Return);
        return LookupFixture::column(grid, QStringLiteral("hs_code"));
    };
    // Every code from U+0001 to U+0020 (space) in turn, at both ends of the code.
    for (char16_t u = 1; u <= 32; ++u) {
        const QString c(QChar{u});
        const std::string what = "U+" + QString::number(u, 16).toStdString();
        // Trimmed at both ends and dot removed, "7208.51" leaves 720851 as a prefix, so only
        // 7208510000 is found.
        EXPECT_EQ(search(c + QStringLiteral("7208.51") + c + c), QStringList{"7208510000"}) << what;
        EXPECT_FALSE(warning->isVisible()) << what;
        // The inner space is removed like the dot, and the surrounding space and control
        // characters are trimmed.
        EXPECT_EQ(search(c + QStringLiteral("0101 21") + QChar{0x20} + c), QStringList{"0101210010"}) << what;
        // Nothing but the character: the warning, and the grid keeps its rows.
        EXPECT_EQ(search(c + c), QStringList{"0101210010"}) << what;
        EXPECT_TRUE(warning->isVisible()) << what;
    }
    // Inside a code a control character stays and finds nothing.
    EXPECT_EQ(search(QStringLiteral("72") + QChar(1) + QStringLiteral("08")), QStringList{});
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(platform.boxes.isEmpty()) << platform.boxes[0].text.toStdString();
}

// Test names take the store's name, so the two runs read apart in the output.
INSTANTIATE_TEST_SUITE_P(Stores, TrimmedCodeBox, ::testing::Values(StoreKind::File, StoreKind::Server),
                         [](const auto &param) { return storeName(param.param); });
