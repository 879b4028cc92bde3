/*
 * Tests the special-rates view, which lists every hs_dm_tax row of one goods code. Each test seeds
 * a TestDatabase and opens the view through View, which sets the application title and the client
 * size and then waits for the window to be exposed. The test then inspects the grid, its
 * MultiLevelHeader and the message boxes the RecordingPlatform records. Rows carry self-describing
 * values, so a misplaced field shows at once, and the header is compared as sorted
 * "text:first-last@top-bottom" strings against kDeclaredHeader. Separate cases cover column moves
 * and resizes, repainting while scrolling sideways, creation failures and codes that match no
 * rows.
 */
#include "app/SpecialRatesView.h"
#include "data/CodeCodec.h"
#include "data/Schema.h"
#include "grid/DataGrid.h"
#include "grid/MultiLevelHeader.h"
#include "platform/RecordingPlatform.h"
#include "support/LookupFixture.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace LookupFixture;

namespace {

// All 25 rate fields of hs_dm_tax. The first 16 are the ones the grid shows, in this order; the
// remaining 9, from zhili_tax on, are read but get no column.
const QStringList kRateColumns = {"low_tax",     "yatai_tax", "wl_tax",   "jpz_tax",         "yn_tax",
                                  "lw_tax",      "mlxy_tax",  "md_tax",   "flb_tax",         "xjp_tax",
                                  "tg_tax",      "yuen_tax",  "ecfa",     "EX_OFFICIAL_TAX", "EX_ZD_TAX",
                                  "EX_SPEC_TAX", "zhili_tax", "bjst_tax", "xinjiapo_tax",    "xxl_tax",
                                  "milu_tax",    "xg_tax",    "am_tax",   "tw_tax",          "IM_ZD_TAX"};

// A rate row whose every rate column holds its own name and the row number, so a column showing
// the wrong field is seen at once.
void addRateRow(TestDatabase &db, const QString &id, const QString &plainCode, int n) {
    QStringList values;
    // Each value is the column name followed by the row number, quoted as an SQL literal; n = 3
    // gives 'low_tax3'.
    for (const QString &c : kRateColumns) values << QStringLiteral("'%1%2'").arg(c).arg(n);
    // The code is stored in ScrambleCode form, matching what the view's query binds; the name
    // becomes 品名n.
    db.exec(QStringLiteral("insert into hs_dm_tax (id,code,name,%1) values ('%2','%3','品名%4',%5)")
                .arg(kRateColumns.join(u','), id, ScrambleCode(plainCode))
                .arg(n)
                .arg(values.join(u',')));
}

struct View {
    RecordingPlatform platform;
    std::unique_ptr<SpecialRatesView> form;

    void open(const QString &code) {
        // The title is set before the view is built because a failing construction reports in a
        // message box, and the failure test compares that box's caption with this title.
        Platform::setApplicationTitle(QStringLiteral("Zendrik查"));
        form = std::make_unique<SpecialRatesView>(code);
        // Sizing to the view's own client size lays out column widths and header geometry as the
        // tests expect them.
        form->resize(SpecialRatesView::kClientWidth, SpecialRatesView::kClientHeight);
        form->show();
        // Waiting for exposure means header cells and screen pixels exist before a test reads
        // them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The cast relies on the grid's horizontal header being a MultiLevelHeader; every header check
    // here goes through it.
    MultiLevelHeader *header() const { return static_cast<MultiLevelHeader *>(form->grid()->horizontalHeader()); }
};

// The header's cells as "text:first-last@top-bottom", columns by logical index, levels 0-2.
QStringList headerLayout(const MultiLevelHeader *h) {
    QStringList out;
    for (const MultiLevelHeader::Cell &c : h->cells()) {
        // The left and right pixel edges map to the logical sections under them. A cell spanning
        // several visual sections therefore reports its first and last logical index.
        const int first = h->logicalIndexAt(c.rect.left());
        const int last = h->logicalIndexAt(c.rect.right());
        const int top = c.rect.top() / h->levelHeight();
        // QRect::bottom is top + height - 1. A cell one level high at y = 0 therefore reads 0-0,
        // and a cell three levels high reads 0-2 rather than 0-3.
        const int bottom = (c.rect.bottom()) / h->levelHeight();
        out << QStringLiteral("%1:%2-%3@%4-%5").arg(c.text).arg(first).arg(last).arg(top).arg(bottom);
    }
    return out;
}

// The declared three-level header has 23 cells. The five leading columns span all levels, and 协定税率
// covers 5-16 on level 0 only. 东盟 covers its ten members 6-15 on level 1, and each member sits
// alone on level 2.
const QStringList kDeclaredHeader = {
    "税则号码:0-0@0-2",     "商品名称:1-1@0-2", "最惠国税率(%):2-2@0-2", "反倾销税率(%):3-3@0-2", "消费税(%):4-4@0-2",
    "协定税率(%):5-16@0-0", "出口:17-19@0-0",   "亚太:5-5@1-2",          "东盟:6-15@1-1",         "ECFA:16-16@1-2",
    "关税:17-17@1-2",       "暂定:18-18@1-2",   "特别:19-19@1-2",        "文莱:6-6@2-2",          "柬埔寨:7-7@2-2",
    "印尼:8-8@2-2",         "老挝:9-9@2-2",     "马来西亚:10-10@2-2",    "缅甸:11-11@2-2",        "菲律宾:12-12@2-2",
    "新加坡:13-13@2-2",     "泰国:14-14@2-2",   "越南:15-15@2-2"};

} // namespace

TEST(SpecialRates, ShowsEveryRowOfTheCodeInAlternatingColours) {
    TestDatabase db;
    // Rows 1, 2 and 4 share the code, so the view must show three rows in insertion order and skip
    // row 3.
    addRateRow(db, QStringLiteral("r1"), QStringLiteral("01012100"), 1);
    addRateRow(db, QStringLiteral("r2"), QStringLiteral("01012100"), 2);
    addRateRow(db, QStringLiteral("r3"), QStringLiteral("0101210090"), 3); // another code
    addRateRow(db, QStringLiteral("r4"), QStringLiteral("01012100"), 4);
    View v;
    v.open(QStringLiteral("01012100"));
    // An empty box list means the view opened without reporting any failure.
    EXPECT_TRUE(v.platform.boxes.isEmpty());
    const DataGrid *g = v.form->grid();
    EXPECT_EQ(v.form->query().sql(),
              Statement("select * from hs_dm_tax where code = ?", {ScrambleCode(QStringLiteral("01012100"))}));
    // The 21 columns are the 20 visible ones plus the hidden id.
    ASSERT_EQ(g->gridModel()->rowCount(), 3);
    ASSERT_EQ(g->gridModel()->columnCount(), 21);
    const QStringList shown = {"low_tax",  "yatai_tax",       "wl_tax",    "jpz_tax",    "yn_tax", "lw_tax",
                               "mlxy_tax", "md_tax",          "flb_tax",   "xjp_tax",    "tg_tax", "yuen_tax",
                               "ecfa",     "EX_OFFICIAL_TAX", "EX_ZD_TAX", "EX_SPEC_TAX"};
    const int rowNumbers[] = {1, 2, 4};
    for (int r = 0; r < 3; ++r) {
        const int n = rowNumbers[r];
        // A row starts with the code in plain form, the name and low_tax. Two columns with no
        // field behind them stay empty, and the other 15 shown fields follow. For n = 2 the text
        // starts 01012100|品名2|low_tax2|||yatai_tax2.
        QStringList expected{QStringLiteral("01012100"), QStringLiteral("品名%1").arg(n),
                             QStringLiteral("low_tax%1").arg(n), QString(), QString()};
        for (const QString &c : shown.mid(1)) expected << c + QString::number(n);
        EXPECT_EQ(rows(g)[r], expected.join(u'|'));
        // Rows 0 and 2 are white and row 1 is tinted (247,248,251), checked across all 20 visible
        // columns.
        const QColor colour = r % 2 == 0 ? QColor(255, 255, 255) : QColor(247, 248, 251);
        for (int c = 0; c < 20; ++c)
            EXPECT_EQ(g->model()->index(r, c).data(Qt::BackgroundRole).value<QColor>(), colour) << r << "," << c;
    }
    // The id is read but hidden; the further rate columns are read but have no column.
    EXPECT_EQ(g->gridModel()->fieldAt(20), QStringLiteral("id"));
    EXPECT_TRUE(g->isColumnHidden(20));
    // Grid row 2 is the fourth inserted row, so its hidden id is r4.
    EXPECT_EQ(g->gridModel()->text(2, 20), QStringLiteral("r4"));
    // Columns from zhili_tax on are absent from the grid, so columnOf finds none of them.
    for (const QString &hidden : kRateColumns.mid(16)) EXPECT_EQ(columnOf(g, hidden), -1) << hidden.toStdString();
    EXPECT_EQ(g->rowHeight(), 18);
    EXPECT_EQ(g->font().pixelSize(), 11);
    EXPECT_EQ(v.header()->font().pixelSize(), 11);
    // These are the widths of the 20 visible columns. Column 10 is 60 and columns 12-13 are 50,
    // which the move-and-resize test relies on.
    const int widths[] = {70, 250, 120, 100, 64, 40, 40, 40, 40, 40, 60, 40, 50, 50, 40, 40, 40, 40, 40, 40};
    for (int c = 0; c < 20; ++c) EXPECT_EQ(g->columnWidth(c), widths[c]) << c;
}

TEST(SpecialRates, HeaderHasThreeLevelsThatSpanNeighbouringColumns) {
    TestDatabase db;
    View v;
    v.open(QStringLiteral("01012100"));
    MultiLevelHeader *h = v.header();
    // With no rows at all, the header still has three levels and stands exactly three level
    // heights tall.
    EXPECT_EQ(h->levels(), 3);
    EXPECT_EQ(h->height(), 3 * h->levelHeight());
    QStringList expected = kDeclaredHeader;
    QStringList actual = headerLayout(h);
    // Both lists are sorted because only the set of cells is checked, not the order in which
    // cells() yields them.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);

    // A member moved out of its group gets cells of its own; the group closes up behind it.
    h->moveSection(h->visualIndex(6), h->count() - 1);
    // A resized column widens the cells above it.
    h->resizeSection(10, 90);
    actual = headerLayout(h);
    // After the move, 协定税率 keeps a cell whose edge sections are 5 and 16 and gains a one-column
    // cell over 6 at the far right. 东盟 now starts at 7, and 文莱 keeps its own stack on all three
    // levels.
    for (const QString cell : {"协定税率(%):5-16@0-0", "东盟:7-15@1-1", "出口:17-19@0-0", "协定税率(%):6-6@0-0",
                               "东盟:6-6@1-1", "文莱:6-6@2-2", "马来西亚:10-10@2-2"})
        EXPECT_TRUE(actual.contains(QString(cell))) << cell.toStdString() << "\n" << actual.join(u'\n').toStdString();
    for (const MultiLevelHeader::Cell &c : h->cells())
        if (c.text == QStringLiteral("东盟") && c.rect.width() > 100) {
            // The group covers sections 7 to 15 without 6: six columns of 40, column 10 widened to
            // 90, and columns 12 and 13 at 50, giving 240 + 90 + 100 = 430.
            EXPECT_EQ(c.rect.width(), 40 * 6 + 90 + 50 * 2) << "spans 柬埔寨 to 越南";
        }
    // Moving it back restores the declared layout.
    h->moveSection(h->count() - 1, 6);
    actual = headerLayout(h);
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
}

namespace {

// The header's pixels as the window shows them: what the paints so far left in the window's
// backing store, not a fresh rendering.
QImage shownPixels(QWidget *w) {
    QWidget *top = w->window();
    // The grab works on the top-level window, so the widget's offset within it is found first.
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    // Converting to RGB32 makes the two grabs compare by pixel values alone, whatever format the
    // screen returns.
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(SpecialRates, HeaderScrolledSidewaysShowsWhatAWholeRepaintShows) {
    TestDatabase db;
    addRateRow(db, QStringLiteral("1"), QStringLiteral("01012100"), 1);
    View v;
    v.open(QStringLiteral("01012100"));
    v.form->resize(420, 200); // narrow: the wide spanning cells are partly in view
    // The short wait lets the resize relayout and paint before scrolling starts.
    QTest::qWait(50);
    MultiLevelHeader *h = v.header();
    QScrollBar *bar = v.form->grid()->horizontalScrollBar();
    ASSERT_GE(bar->maximum(), 8); // the grid scrolls a column at a time
    // Single steps and jumps, forwards and back, as a user scrolls.
    for (const int to : {1, 2, 3, 5, 6, 7, bar->maximum(), 6, 4, 3, 0}) {
        SCOPED_TRACE(to);
        // Clamping keeps each target valid when the scroll maximum is smaller than a listed value.
        bar->setValue(std::min(to, bar->maximum()));
        QTest::qWait(30);
        // The first grab holds what the scroll left on screen, including any area the header
        // shifted instead of repainting. The second grab follows a forced full repaint, so any
        // difference between them is a stale fragment.
        const QImage scrolled = shownPixels(h);
        h->viewport()->repaint();
        const QImage whole = shownPixels(h);
        EXPECT_EQ(scrolled, whole);
        // Cells wholly out of view leave nothing at the header's left end.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_NE(whole.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    }
}

TEST(SpecialRates, CreationFailuresGoToTheDefaultReportAndTheHeaderStays) {
    // Each case breaks the database in one way and gives a regular expression for the text of the
    // single Stop box.
    struct Case {
        const char *what;
        QString schemaChange; // replaces hs_dm_tax; empty: no change
        // A false value builds the TestDatabase without a database file; only the missing-file
        // case uses that.
        bool file;
        QString message; // a pattern
    } cases[] = {
        {"missing column",
         "create table hs_dm_tax as select id,code,name,low_tax,yatai_tax,wl_tax,jpz_tax,yn_tax,"
         "lw_tax,mlxy_tax,md_tax,flb_tax,xjp_tax,tg_tax,yuen_tax,EX_OFFICIAL_TAX,EX_ZD_TAX,"
         "EX_SPEC_TAX,zhili_tax,bjst_tax,xinjiapo_tax,xxl_tax,milu_tax,xg_tax,am_tax,tw_tax,"
         "IM_ZD_TAX from t",
         true, "^qry1: Field 'ecfa' not found\\.$"},
        {"memo of another kind",
         "create table hs_dm_tax (id varchar(50), code varchar(30), name integer, "
         "low_tax varchar(50), yatai_tax varchar(50), wl_tax varchar(50), jpz_tax varchar(50), "
         "yn_tax varchar(50), lw_tax varchar(50), mlxy_tax varchar(50), md_tax varchar(50), "
         "flb_tax varchar(50), xjp_tax varchar(50), tg_tax varchar(50), yuen_tax varchar(50), "
         "ecfa varchar(50), EX_OFFICIAL_TAX varchar(50), EX_ZD_TAX varchar(200), "
         "EX_SPEC_TAX varchar(50), zhili_tax varchar(50), bjst_tax varchar(50), "
         "xinjiapo_tax varchar(50), xxl_tax varchar(50), milu_tax varchar(50), "
         "xg_tax varchar(50), am_tax varchar(50), tw_tax varchar(50), IM_ZD_TAX varchar(100))",
         true, "^Type mismatch for field 'name', expecting: Memo actual: Integer\\.$"},
        // The engine's words follow the program's own on a line of their own.
        {"missing table", "create table t2 (x)", true, "^数据库未能执行本次操作.*\nno such table: hs_dm_tax\\.$"},
        {"missing file", "", false, "quorvel\\.mdb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db(c.file);
        if (!c.schemaChange.isEmpty()) {
            // Renaming keeps the rows in t so a replacement can be built from it. The
            // missing-column case copies every field but ecfa, and the mismatch case declares name
            // as integer. The missing-table case builds only t2, leaving no hs_dm_tax at all.
            db.exec(QStringLiteral("alter table hs_dm_tax rename to t"));
            db.exec(c.schemaChange);
        }
        View v;
        v.open(QStringLiteral("01012100"));
        // The failure is reported exactly once, with the title set in open as caption and a Stop
        // icon.
        ASSERT_EQ(v.platform.boxes.size(), 1);
        EXPECT_EQ(v.platform.boxes[0].caption, QStringLiteral("Zendrik查"));
        EXPECT_EQ(v.platform.boxes[0].icon, Platform::Icon::Stop);
        EXPECT_TRUE(v.platform.boxes[0].text.contains(QRegularExpression(c.message)))
            << v.platform.boxes[0].text.toStdString();
        // Whatever failed, the grid stays empty but the header keeps its declared three-level
        // layout and height.
        EXPECT_EQ(v.form->grid()->model()->rowCount(), 0);
        EXPECT_EQ(v.header()->height(), 3 * v.header()->levelHeight());
        QStringList expected = kDeclaredHeader;
        QStringList actual = headerLayout(v.header());
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
    }
}

TEST(SpecialRates, NoRowsForAnEmptyOrUnknownCodeAndNoMessage) {
    // An empty code and an unknown code both run the same bound query on ScrambleCode of the code
    // as given. Both find nothing and raise no message.
    for (const QString code : {"", "99999999"}) {
        TestDatabase db;
        addRateRow(db, QStringLiteral("r1"), QStringLiteral("01012100"), 1);
        View v;
        v.open(code);
        EXPECT_TRUE(v.platform.boxes.isEmpty());
        EXPECT_EQ(v.form->grid()->model()->rowCount(), 0) << code.toStdString();
        EXPECT_EQ(v.form->query().sql(), Statement("select * from hs_dm_tax where code = ?", {ScrambleCode(code)}));
    }
}
