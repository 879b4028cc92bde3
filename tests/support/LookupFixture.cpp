/*
 * Seeds a test store with the rows the main window reads when it starts, and drives lookup grids
 * as a user does: clicking a cell, resting the pointer on it for its tooltip, and reading the
 * texts shown. Every grid helper turns a field name into a column through columnOf, so a field
 * that no column shows gives -1. clickCell stops on that -1, while column, rowOf and hover pass it
 * on to the model. rows asks the model to fetch all its rows before reading; column and rowOf read
 * rowCount as it stands, and rowOf is built on column.
 */
#include "support/LookupFixture.h"

#include "data/CodeCodec.h"
#include "grid/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

namespace LookupFixture {

// The case row's code goes in through ScrambleCode, the form in which the builder tests show case
// and tariff codes stored.
QStringList startupStatements() {
    return {QStringLiteral("insert into news values ('1','新闻')"),
            QStringLiteral("insert into case_hs values (0,'起始','%1','','2024-01-01','2024-01-01',0,'')")
                .arg(ScrambleCode(QStringLiteral("00000000")))};
}

void writeStartupRows(TestDatabase &db) {
    db.exec(startupStatements());
    // The folder is made first because saving an image into a folder that does not exist fails;
    // the save is checked with EXPECT, so a failure is reported but the helper carries on.
    QDir(db.dir()).mkpath(QStringLiteral("images"));
    QImage banner(385, 65, QImage::Format_RGB888);
    banner.fill(Qt::darkCyan);
    EXPECT_TRUE(banner.save(db.dir() + QStringLiteral("images/banner.bmp"), "BMP"));
}

void addTariff(TestDatabase &db, int id, const QString &plainCode, const QString &name, const QVariant &lice) {
    // The rates, date and units are fixed for every tariff row; only id, code, name and lice vary.
    // A null lice becomes the bare word null, and any other value is quoted with its single quotes
    // doubled, so A'B is written as 'A''B'.
    db.exec(QStringLiteral("insert into official_hs (id,hs_code,name,spec,low_rate,high_rate,reg_rate,reg_date,"
                           "tax_rate,unit1,unit2,lice) values (%1,'%2','%3','规格',10,30,13,'2020-03-01 00:00:00',"
                           "17,'千克','头',%4)")
                .arg(id)
                .arg(ScrambleCode(plainCode), name,
                     lice.isNull() ? QStringLiteral("null")
                                   : u'\'' + lice.toString().replace(u'\'', QStringLiteral("''")) + u'\''));
}

int columnOf(const DataGrid *grid, const QString &field) {
    for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
        if (grid->gridModel()->fieldAt(c) == field) return c;
    return -1;
}

// fetchAll runs first, through const_cast, so rowCount covers rows the model has not yet fetched.
// Hidden columns are left out so each line matches what the user sees.
QStringList rows(const DataGrid *grid) {
    QStringList out;
    const GridModel *m = grid->gridModel();
    const_cast<GridModel *>(m)->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) cells << m->text(r, c);
        out << cells.join(u'|');
    }
    return out;
}

QStringList column(const DataGrid *grid, const QString &field) {
    QStringList out;
    const int c = columnOf(grid, field);
    for (int r = 0; r < grid->gridModel()->rowCount(); ++r) out << grid->gridModel()->text(r, c);
    return out;
}

int rowOf(const DataGrid *grid, const QString &field, const QString &text) { return column(grid, field).indexOf(text); }

// The ASSERT checks return from this helper only, so the calling test runs on unless it checks for
// a fatal failure. scrollTo comes before visualRect so that the cell's centre lies inside the
// viewport. The click goes to the viewport, which is where item views receive mouse input.
void clickCell(DataGrid *grid, int row, const QString &field) {
    const int c = columnOf(grid, field);
    ASSERT_GE(c, 0) << field.toStdString();
    const QModelIndex index = grid->model()->index(row, c);
    ASSERT_TRUE(index.isValid()) << "row " << row << " of " << grid->objectName().toStdString();
    grid->scrollTo(index);
    const QRect r = grid->visualRect(index);
    ASSERT_TRUE(grid->viewport()->rect().contains(r.center())) << field.toStdString();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Any tip left from an earlier hover is hidden and waited away first, so a tip that is visible
// afterwards belongs to this cell. A ToolTip help event is sent straight to the viewport instead
// of moving the pointer, and the 20 ms wait gives the tip time to appear.
QString hover(DataGrid *grid, int row, const QString &field) {
    if (QToolTip::isVisible()) QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    const QRect r = grid->visualRect(grid->model()->index(row, columnOf(grid, field)));
    EXPECT_TRUE(grid->viewport()->rect().contains(r.center()));
    QHelpEvent help(QEvent::ToolTip, r.center(), grid->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    QTest::qWait(20);
    if (!QToolTip::isVisible()) return {};
    QTextDocument doc; // the tip is rich text
    doc.setHtml(QToolTip::text());
    return doc.toPlainText();
}

// Each wait is checked with EXPECT: a window that never becomes exposed or active fails the test,
// but the caller still runs.
void showActive(QWidget *window) {
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

} // namespace LookupFixture
