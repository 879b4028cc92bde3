/*
 * Drives the real main window over a filled test database, clicking cells of the three result
 * grids and checking what opens. Each test builds a Window, which fills the database before the
 * MainWindow exists, so the grids already hold rows when the clicks land. Checks cover which
 * panels and buttons show, what the detail grids dbgrd4 to dbgrd6 list, the statements and bound
 * values the DetailPanel used, and the message boxes the RecordingPlatform recorded. A click on a
 * code cell opens the detail view and a click on the "b" cell of dbgrd1 opens a special-rate view;
 * imgreturn1 leads back.
 */
#include "app/DetailPanel.h"
#include "app/MainWindow.h"
#include "app/ResultTabs.h"
#include "app/SpecialRatesPanel.h"
#include "app/SpecialRatesView.h"
#include "chrome/PictureButton.h"
#include "data/CodeCodec.h"
#include "grid/DataGrid.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/LookupFixture.h"
#include "support/TestDatabase.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace LookupFixture;

namespace {

// Tariff codes with their supervision conditions, rulings and cases pointing at some of them,
// five trade modes and the licence documents.
void fill(TestDatabase &db) {
    writeStartupRows(db);
    // The last argument is the tariff's condition letters, each chosen for a case below: "AB" is
    // the common case, null and "" both mean no conditions, "AA" repeats a letter, "A'" holds an
    // apostrophe, and codes 6 and 7 are the targets of the two case rows.
    addTariff(db, 1, QStringLiteral("01012100"), QStringLiteral("马"), QStringLiteral("AB"));
    addTariff(db, 2, QStringLiteral("0102290010"), QStringLiteral("牛"), QVariant());
    addTariff(db, 3, QStringLiteral("03011100"), QStringLiteral("鱼"), QStringLiteral(""));
    addTariff(db, 4, QStringLiteral("04012000"), QStringLiteral("奶"), QStringLiteral("AA"));
    addTariff(db, 5, QStringLiteral("05010000"), QStringLiteral("发"), QStringLiteral("A'"));
    addTariff(db, 6, QStringLiteral("12345678.10"), QStringLiteral("带点"), QStringLiteral("B"));
    addTariff(db, 7, QStringLiteral("87654321"), QStringLiteral("八位"), QStringLiteral("C"));
    // Classification row 1 points at a tariff that exists; row 2 points at 99999999, which has no
    // official_hs row, so its detail view shows an empty tariff row grid.
    db.exec(QStringLiteral("insert into hs_classify values (1,'%1','归类马','说明')")
                .arg(ScrambleCode(QStringLiteral("01012100"))));
    db.exec(QStringLiteral("insert into hs_classify values (2,'%1','无税则','说明')")
                .arg(ScrambleCode(QStringLiteral("99999999"))));
    // Case codes are stored as ten digits; the tests expect 1234567810 to show as "12345678.10"
    // and 8765432100 as "87654321", each leading to tariff 6 or 7.
    db.exec(QStringLiteral("insert into case_hs values (1,'案例点','%1','要素','2024-01-01','2024-01-01',0,'')")
                .arg(ScrambleCode(QStringLiteral("1234567810"))));
    db.exec(QStringLiteral("insert into case_hs values (2,'案例八','%1','要素','2024-01-01','2024-01-01',0,'')")
                .arg(ScrambleCode(QStringLiteral("8765432100"))));
    // A licence's docu_code is matched against each condition letter in turn, so with "AB" the
    // rows 'A', 'B' and 'AC' match in table order. The lowercase 'a' row never appears in any
    // expected list, so matching is case-sensitive. The doubled quote '''' stores a single
    // apostrophe, for the "A'" tariff.
    db.exec(QStringList{
        QStringLiteral("insert into hs_trade values ('一般贸易','AB')"),
        QStringLiteral("insert into hs_trade values ('来料加工','B')"),
        QStringLiteral("insert into hs_trade values ('进料加工','CD')"),
        QStringLiteral("insert into hs_trade values ('保税',null)"),
        QStringLiteral("insert into hs_trade values ('引号','''')"),
        QStringLiteral("insert into hs_licensed values ('A','许可证甲')"),
        QStringLiteral("insert into hs_licensed values ('B','许可证乙')"),
        QStringLiteral("insert into hs_licensed values ('AC','两证')"),
        QStringLiteral("insert into hs_licensed values ('C','证丙')"),
        QStringLiteral("insert into hs_licensed values ('a','小写')"),
        QStringLiteral("insert into hs_licensed values ('''','引号证')"),
    });
}

// Flattens the recorded boxes to "caption|text" lines so that a failed expectation prints what was
// shown.
QStringList boxTexts(const RecordingPlatform &p) {
    QStringList out;
    for (const auto &b : p.boxes) out << b.caption + u'|' + b.text;
    return out;
}

// The main window, shown so that clicks land on real cells.
struct Window {
    // Members are destroyed in reverse order, so the form goes before the database and the
    // platform it still uses.
    RecordingPlatform platform;
    TestDatabase db;
    std::unique_ptr<MainWindow> form;

    // extra runs after fill and before the window is built, so rows it adds are there when the
    // window first reads.
    explicit Window(const std::function<void(TestDatabase &)> &extra = {}) {
        fill(db);
        if (extra) extra(db);
        form = std::make_unique<MainWindow>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Start-up must show no box; any box would also break the tests' later checks that boxes
        // stays empty.
        EXPECT_TRUE(platform.boxes.isEmpty()) << boxTexts(platform).join(u'\n').toStdString();
    }
    // Clicks the cell of a field in the row whose code cell shows a code.
    void click(DataGrid *grid, const QString &codeField, const QString &code, const QString &field) {
        // rowOf gives -1 when no row shows the code; the ASSERT then ends the calling test before
        // clickCell gets a bad row.
        const int row = rowOf(grid, codeField, code);
        ASSERT_GE(row, 0) << code.toStdString();
        clickCell(grid, row, field);
    }
};

enum class View { Results, Detail, SpecialRates };

// Panels and buttons of each state; the tariff grid stays behind the detail and special-rate
// panels, the other result grids do not.
void expectState(const MainWindow &f, View view, bool resultsBehind, const char *where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(control<QFrame>(f, "pnl1")->isVisible(), view == View::Results || resultsBehind);
    EXPECT_EQ(control<QFrame>(f, "pnl2")->isVisible(), view == View::Detail);
    EXPECT_EQ(control<QFrame>(f, "pnl3")->isVisible(), view == View::SpecialRates);
    for (PictureButton *b : {control<PictureButton>(f, "imgtab1"), control<PictureButton>(f, "imgtab2"),
                             control<PictureButton>(f, "imgtab3"), control<PictureButton>(f, "imgreturn")})
        EXPECT_EQ(b->isVisible(), view == View::Results);
    EXPECT_EQ(control<PictureButton>(f, "imgreturn1")->isVisible(), view != View::Results);
    // The back button imgreturn1 must sit exactly where imgreturn sits, so the two swap in one
    // place.
    EXPECT_EQ(control<PictureButton>(f, "imgreturn1")->geometry(), control<PictureButton>(f, "imgreturn")->geometry());
}

// Clicks the search tab of a result grid.
void showResultGrid(MainWindow &f, DataGrid *grid) {
    // Any grid other than dbgrd1 and dbgrd2 is taken to be dbgrd3 and gets imgtab3.
    PictureButton *tab = grid == control<DataGrid>(f, "dbgrd1")   ? control<PictureButton>(f, "imgtab1")
                         : grid == control<DataGrid>(f, "dbgrd2") ? control<PictureButton>(f, "imgtab2")
                                                                  : control<PictureButton>(f, "imgtab3");
    QTest::mouseClick(tab, Qt::LeftButton);
    ASSERT_TRUE(grid->isVisible());
}

// The registration date is formatted with the current locale's short format, so the expected row
// matches whatever locale the test runs under.
const QString kHorse = QStringLiteral("01012100|马|10|30|13|%1|17|千克|头|AB");
QString horseRow() { return kHorse.arg(QLocale().toString(QDate(2020, 3, 1), QLocale::ShortFormat)); }

} // namespace

// Each case gets a fresh Window, so nothing loaded by an earlier case can satisfy a later one.
TEST(Detail, CodeClickInEachResultGridOpensTheDetailViewAndBackReturnsToThatGrid) {
    struct Case {
        const char *grid;
        QString code; // as the grid shows it
        QString origin;
        QString tariffCode; // as the tariff row grid shows it; empty when not in official_hs
        QStringList trade; // the condition cells of the five trade modes
        // The trade cells keep each letter of the tariff's conditions that occurs in the trade
        // mode's ex_control, in the conditions' order: for "AB", 一般贸易 (AB) gives "AB", 来料加工 (B)
        // gives "B", 进料加工 (CD) gives "", and the null and apostrophe modes give "".
        QStringList licences;
    } cases[] = {
        {"dbgrd1", "01012100", "hs_code", "01012100", {"AB", "B", "", "", ""}, {"A", "B", "AC"}},
        {"dbgrd2", "01012100", "code_t", "01012100", {"AB", "B", "", "", ""}, {"A", "B", "AC"}},
        {"dbgrd2", "99999999", "code_t", "", {"", "", "", "", ""}, {}},
        // A case code with a dot is looked up with the dot; one shown as 8 digits by those 8.
        {"dbgrd3", "12345678.10", "code", "12345678.10", {"B", "B", "", "", ""}, {"B"}},
        {"dbgrd3", "87654321", "code", "87654321", {"", "", "C", "", ""}, {"AC", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " " + c.code.toStdString());
        Window w;
        MainWindow &f = *w.form;
        DataGrid *grid = f.findChild<DataGrid *>(QLatin1String(c.grid));
        showResultGrid(f, grid);
        // lbl6 is shown before each click so the check after it proves the click hid it.
        control<QLabel>(f, "lbl6")->show();
        // The click is on the grid's own code column; origin names both the column used to find
        // the row and the column clicked.
        w.click(grid, c.origin, c.code, c.origin);

        EXPECT_TRUE(w.platform.boxes.isEmpty()) << boxTexts(w.platform).join(u'\n').toStdString();
        EXPECT_FALSE(control<QLabel>(f, "lbl6")->isVisible());
        expectState(f, View::Detail, grid == control<DataGrid>(f, "dbgrd1"), "detail");
        // The open tab still describes the clicked grid, whose code column is the one named by
        // origin.
        EXPECT_EQ(SearchTables::describe(f.openTab()).codeColumn, c.origin);
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd4"), QStringLiteral("hs_code")),
                  c.tariffCode.isEmpty() ? QStringList() : QStringList{c.tariffCode});
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd5"), QStringLiteral("abbr_trade")),
                  (QStringList{"一般贸易", "来料加工", "进料加工", "保税", "引号"}));
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd5"), QStringLiteral("lice")), c.trade);
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd6"), QStringLiteral("docu_code")), c.licences);
        EXPECT_EQ(control<DataGrid>(f, "dbgrd5")->model()->headerData(1, Qt::Horizontal).toString(),
                  QStringLiteral("监管条件"));
        EXPECT_EQ(control<DataGrid>(f, "dbgrd6")->model()->headerData(1, Qt::Horizontal).toString(),
                  QStringLiteral("名称"));

        control<QLabel>(f, "lbl6")->show();
        // Back returns to the grid that was clicked, not to dbgrd1.
        QTest::mouseClick(control<PictureButton>(f, "imgreturn1"), Qt::LeftButton);
        EXPECT_FALSE(control<QLabel>(f, "lbl6")->isVisible());
        expectState(f, View::Results, false, "back");
        EXPECT_TRUE(grid->isVisible());
        EXPECT_TRUE(control<QFrame>(f, "pnl1")->isVisible());
    }
}

TEST(Detail, TariffRowGridShowsTheWholeRow) {
    Window w;
    MainWindow &f = *w.form;
    w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), QStringLiteral("01012100"),
            QStringLiteral("hs_code"));
    EXPECT_EQ(rows(control<DataGrid>(f, "dbgrd4")), QStringList{horseRow()});
    // The tariff row is looked up by the scrambled form of the code, bound as a value.
    EXPECT_EQ(f.detail()->query(DetailPanel::TariffRow).sql(),
              Statement(QStringLiteral("select id,hs_code,name, low_rate,high_rate,reg_rate,reg_date,"
                                       "tax_rate,unit1,unit2,lice from official_hs where hs_code = ?"),
                        {ScrambleCode(QStringLiteral("01012100"))}));
    EXPECT_EQ(f.detail()->query(DetailPanel::TradeModes).sql(),
              Statement("select abbr_trade,ex_control as lice from hs_trade"));
}

// One window serves all cases, so each click must replace what the previous code loaded; the
// 01012100 case runs twice so that its second run follows a code with no conditions.
TEST(Detail, ConditionCellsAndLicencesFollowTheCodeLoadedLast) {
    struct Case {
        QString code;
        QString statementTail; // of the licence statement, after "where "
        QVariantList values; // bound to it
        QStringList trade;
        QStringList licences;
    } cases[] = {
        {"01012100",
         "instr(1,docu_code,?,0) <> 0 or instr(1,docu_code,?,0) <> 0",
         {"A", "B"},
         {"AB", "B", "", "", ""},
         {"A", "B", "AC"}},
        // No conditions: nothing from the code before shows, only the empty document code matches.
        {"0102290010", "docu_code = ?", {""}, {"", "", "", "", ""}, {""}},
        {"01012100",
         "instr(1,docu_code,?,0) <> 0 or instr(1,docu_code,?,0) <> 0",
         {"A", "B"},
         {"AB", "B", "", "", ""},
         {"A", "B", "AC"}},
        {"03011100", "docu_code = ?", {""}, {"", "", "", "", ""}, {""}},
        // A repeated condition shows twice where it matches.
        {"04012000",
         "instr(1,docu_code,?,0) <> 0 or instr(1,docu_code,?,0) <> 0",
         {"A", "A"},
         {"AA", "", "", "", ""},
         {"A", "AC"}},
        // An apostrophe is a condition like any other: bound, it keeps the statement whole.
        {"05010000",
         "instr(1,docu_code,?,0) <> 0 or instr(1,docu_code,?,0) <> 0",
         {"A", "'"},
         {"A", "", "", "", "'"},
         {"A", "AC", "'"}},
    };
    // A licence with an empty document code, so that a code without conditions matches exactly
    // this row through "docu_code = ?" bound to "".
    Window w([](TestDatabase &db) { db.exec(QStringLiteral("insert into hs_licensed values ('','无证')")); });
    MainWindow &f = *w.form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), c.code, QStringLiteral("hs_code"));
        EXPECT_TRUE(w.platform.boxes.isEmpty()) << boxTexts(w.platform).join(u'\n').toStdString();
        EXPECT_EQ(f.detail()->query(DetailPanel::Licences).sql(),
                  Statement(QStringLiteral("select docu_code,docu_name from hs_licensed where ") + c.statementTail,
                            c.values));
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd5"), QStringLiteral("lice")), c.trade);
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd6"), QStringLiteral("docu_code")), c.licences);
        // Back between cases, so each click starts from the result view.
        click(control<PictureButton>(f, "imgreturn1"));
    }
}

// Cells outside the code column, and outside dbgrd1's "b" column, only hide lbl6 and move the
// current cell; the lice column of dbgrd1 opens nothing either.
TEST(Detail, ClicksOnOtherCellsOpenNothing) {
    struct Case {
        const char *grid;
        const char *codeField;
        const char *field;
    } cases[] = {
        {"dbgrd1", "hs_code", "name"}, {"dbgrd1", "hs_code", "spec"},  {"dbgrd1", "hs_code", "low_rate"},
        {"dbgrd1", "hs_code", "lice"}, {"dbgrd2", "code_t", "g_name"}, {"dbgrd2", "code_t", "class_spec"},
        {"dbgrd3", "code", "name"},    {"dbgrd3", "code", "spec"},
    };
    Window w;
    MainWindow &f = *w.form;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.grid) + "." + c.field);
        DataGrid *grid = f.findChild<DataGrid *>(QLatin1String(c.grid));
        showResultGrid(f, grid);
        control<QLabel>(f, "lbl6")->show();
        // Row 0 of each grid is used; the field alone decides that nothing opens.
        clickCell(grid, 0, QLatin1String(c.field));
        EXPECT_FALSE(control<QLabel>(f, "lbl6")->isVisible());
        EXPECT_EQ(grid->currentIndex().column(), columnOf(grid, QLatin1String(c.field)));
        expectState(f, View::Results, false, "after the click");
        EXPECT_FALSE(f.inView());
        EXPECT_EQ(f.specialRates()->view(), nullptr);
        // The tariff row query's model has no columns until a detail load has run, which proves
        // none ran.
        EXPECT_EQ(f.detail()->query(DetailPanel::TariffRow).model()->columnCount(), 0) << "nothing was loaded";
    }
}

// Only the start-up rows are written, so dbgrd1 stays empty.
TEST(Detail, ClickInAnEmptyGridOnlyHidesTheWarning) {
    RecordingPlatform platform;
    TestDatabase db;
    writeStartupRows(db);
    MainWindow f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(control<DataGrid>(f, "dbgrd1")->model()->rowCount(), 0);
    // An empty grid has no cell: the handler is called as for a click on its code column.
    control<QLabel>(f, "lbl6")->show();
    // With no cell to click, chooseCell is called with the column directly; both the code column
    // and the "b" column only hide lbl6.
    f.results()->chooseCell(SearchTables::OfficialHs, 0);
    EXPECT_FALSE(control<QLabel>(f, "lbl6")->isVisible());
    control<QLabel>(f, "lbl6")->show();
    f.results()->chooseCell(SearchTables::OfficialHs, columnOf(control<DataGrid>(f, "dbgrd1"), QStringLiteral("b")));
    EXPECT_FALSE(control<QLabel>(f, "lbl6")->isVisible());
    expectState(f, View::Results, false, "empty grid");
    EXPECT_TRUE(platform.boxes.isEmpty());
}

// The code handed to the special-rate view drops any dot and keeps the first eight digits:
// "0102290010" becomes "01022900" and "12345678.10" becomes "12345678". Each hs_dm_tax row is
// named after its code, so the view's grid shows which code it used.
TEST(Detail, SpecialRateClickHandsOverTheClickedRowsCodeAfterColumnsMoved) {
    struct Case {
        QString code;
        QString handedOver;
    } cases[] = {{"01012100", "01012100"}, {"0102290010", "01022900"}, {"12345678.10", "12345678"}};
    Window w([](TestDatabase &db) {
        for (const QString code : {"01012100", "01022900", "12345678"})
            db.exec(QStringLiteral("insert into hs_dm_tax (id,code,name,low_tax) values ('1','%1','税率%2','5')")
                        .arg(ScrambleCode(code), code));
    });
    MainWindow &f = *w.form;
    // The user drags the link column to the front and the code column to the far right.
    QHeaderView *h = control<DataGrid>(f, "dbgrd1")->horizontalHeader();
    // Moving sections changes only the visual order; columnOf still gives logical columns, so the
    // clicks must go by logical column to reach the right cell.
    h->moveSection(h->visualIndex(columnOf(control<DataGrid>(f, "dbgrd1"), QStringLiteral("b"))), 0);
    h->moveSection(h->visualIndex(columnOf(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"))), 6);
    // A guarded pointer to the previous view; it turns null once that view is deleted.
    QPointer<SpecialRatesView> earlier;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), c.code, QStringLiteral("b"));
        EXPECT_TRUE(w.platform.boxes.isEmpty()) << boxTexts(w.platform).join(u'\n').toStdString();
        EXPECT_EQ(f.specialRates()->view()->code(), c.handedOver);
        expectState(f, View::SpecialRates, true, "special rates");
        EXPECT_EQ(f.openTab(), SearchTables::OfficialHs);
        const QList<SpecialRatesView *> views =
            control<QFrame>(f, "pnl3")->findChildren<SpecialRatesView *>(Qt::FindDirectChildrenOnly);
        // Each click makes a new view as the only direct child of pnl3, so the earlier one must be
        // gone.
        ASSERT_EQ(views.size(), 1) << "earlier views are released";
        SpecialRatesView *view = views.first();
        EXPECT_TRUE(earlier.isNull());
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->geometry(), control<QFrame>(f, "pnl3")->rect());
        EXPECT_EQ(column(view->grid(), QStringLiteral("name")), QStringList{QStringLiteral("税率") + c.handedOver});
        earlier = view;

        click(control<PictureButton>(f, "imgreturn1"));
        expectState(f, View::Results, false, "back");
        EXPECT_TRUE(control<DataGrid>(f, "dbgrd1")->isVisible());
    }
    // The moved code column still opens the detail view of its own row.
    w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), QStringLiteral("01012100"),
            QStringLiteral("hs_code"));
    expectState(f, View::Detail, true, "detail after moving columns");
    EXPECT_EQ(rows(control<DataGrid>(f, "dbgrd4")), QStringList{horseRow()});
}

// Each case loads 01012100 fully, goes back, drops one table and then opens 87654321. The failing
// step's grid is emptied, and the grids of the steps after it keep the earlier code's rows: with
// official_hs gone, the trade modes still show AB's cells and the licences still show A, B and AC.
TEST(Detail, ALoadFailureIsShownAndTheClickStillOpensTheDetailView) {
    struct Case {
        const char *dropped;
        bool tariffRowShown; // the new code's row
        bool tradeModesShown; // the earlier load's trade modes when the failure came first
        bool licencesFromBefore;
    } cases[] = {
        {"official_hs", false, true, true},
        {"hs_trade", true, false, true},
        {"hs_licensed", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dropped);
        Window w;
        MainWindow &f = *w.form;
        w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), QStringLiteral("01012100"),
                QStringLiteral("hs_code"));
        click(control<PictureButton>(f, "imgreturn1"));
        w.db.exec(QStringLiteral("drop table %1").arg(QLatin1String(c.dropped)));
        w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), QStringLiteral("87654321"),
                QStringLiteral("hs_code"));

        // The failure yields exactly one box with the application title and the stop icon, and the
        // detail view opens anyway.
        ASSERT_EQ(w.platform.boxes.size(), 1);
        EXPECT_EQ(w.platform.boxes[0].caption, Platform::applicationTitle());
        EXPECT_EQ(w.platform.boxes[0].icon, Platform::Icon::Stop);
        EXPECT_EQ(w.platform.boxes[0].text,
                  QStringLiteral("数据库未能执行本次操作（数据库文件的表可能与本程序不符）；本次操作未完成。\n"
                                 "no such table: %1")
                      .arg(QLatin1String(c.dropped)));
        expectState(f, View::Detail, true, "detail despite the failure");
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd4"), QStringLiteral("hs_code")),
                  c.tariffRowShown ? QStringList{QStringLiteral("87654321")} : QStringList());
        EXPECT_EQ(control<DataGrid>(f, "dbgrd5")->model()->rowCount(), c.tradeModesShown ? 5 : 0);
        // The trade modes show the conditions of the code whose condition step ran last.
        if (c.tradeModesShown) {
            EXPECT_EQ(column(control<DataGrid>(f, "dbgrd5"), QStringLiteral("lice")),
                      c.tariffRowShown ? QStringList({"", "", "C", "", ""}) : QStringList({"AB", "B", "", "", ""}));
        }
        EXPECT_EQ(column(control<DataGrid>(f, "dbgrd6"), QStringLiteral("docu_code")),
                  c.licencesFromBefore ? QStringList({"A", "B", "AC"}) : QStringList());
    }
}

// The title set here has to reach the caption of the failure box.
TEST(Detail, ASpecialRateViewThatFailsReportsItselfAndIsStillShown) {
    Window w;
    MainWindow &f = *w.form;
    Platform::setApplicationTitle(QStringLiteral("Zendrik查"));
    w.db.exec(QStringLiteral("drop table hs_dm_tax"));
    w.click(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code"), QStringLiteral("01012100"), QStringLiteral("b"));
    ASSERT_EQ(w.platform.boxes.size(), 1);
    EXPECT_EQ(w.platform.boxes[0].caption, QStringLiteral("Zendrik查"));
    EXPECT_EQ(w.platform.boxes[0].text,
              QStringLiteral("数据库未能执行本次操作（数据库文件的表可能与本程序不符）；本次操作未完成。\n"
                             "no such table: hs_dm_tax."));
    expectState(f, View::SpecialRates, true, "special rates after the report");
    const QList<SpecialRatesView *> views =
        control<QFrame>(f, "pnl3")->findChildren<SpecialRatesView *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(views.size(), 1);
    EXPECT_TRUE(views[0]->isVisible());
    // The failed view still shows its header, 税则号码, over zero rows.
    EXPECT_EQ(views[0]->grid()->model()->rowCount(), 0);
    EXPECT_EQ(views[0]->grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("税则号码"));
}

// A search while the detail view is up leaves that view in front with its code unchanged. pnl1 is
// not behind it because the click came from dbgrd3, and back shows dbgrd3 while dbgrd1 already
// holds the new search's single row.
TEST(Detail, ASearchWhileTheDetailViewShowsLeavesItInFrontAndBackShowsTheNewResults) {
    Window w;
    MainWindow &f = *w.form;
    showResultGrid(f, control<DataGrid>(f, "dbgrd3"));
    w.click(control<DataGrid>(f, "dbgrd3"), QStringLiteral("code"), QStringLiteral("87654321"), QStringLiteral("code"));
    control<QLineEdit>(f, "edtCode")->setText(QStringLiteral("0101"));
    click(control<PictureButton>(f, "imgQuery"));
    EXPECT_TRUE(w.platform.boxes.isEmpty()) << boxTexts(w.platform).join(u'\n').toStdString();
    expectState(f, View::Detail, false, "after the search");
    EXPECT_EQ(column(control<DataGrid>(f, "dbgrd4"), QStringLiteral("hs_code")),
              QStringList{QStringLiteral("87654321")});
    QTest::mouseClick(control<PictureButton>(f, "imgreturn1"), Qt::LeftButton);
    expectState(f, View::Results, false, "back");
    EXPECT_TRUE(control<DataGrid>(f, "dbgrd3")->isVisible());
    EXPECT_EQ(column(control<DataGrid>(f, "dbgrd1"), QStringLiteral("hs_code")),
              QStringList{QStringLiteral("01012100")});
}
