// The import tax calculator, opened from the detail view and driven as a user does: typing into
// its boxes, pressing Enter or clicking, reading the steps it shows.
#include "app/DetailPanel.h"
#include "app/ImportTaxWindow.h"
#include "app/MainWindow.h"
#include "chrome/ClickLabel.h"
#include "data/CodeCodec.h"
#include "grid/DataGrid.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/LookupFixture.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace LookupFixture;

namespace {

// Plain codes as the user types them. addRate stores the `ScrambleCode` form in tariff_rate, so
// the search and the calculator only reach these rows through that conversion.
const QString kBrandy = QStringLiteral("2208200090");
const QString kLipstick = QStringLiteral("3304100093");

// Inserts one tariff_rate row with a null partner column. `percent` goes in unquoted, so passing
// "null" stores SQL NULL where the published rate has no single number.
void addRate(TestDatabase &db, const QString &code, const char *kind, const char *text, const char *percent) {
    db.exec(QStringLiteral("insert into tariff_rate values ('%1','%2',null,'%3',%4)")
                .arg(ScrambleCode(code), QLatin1String(kind), QString::fromUtf8(text), QLatin1String(percent)));
}

// Brandy and lip cosmetics with their rates as the 2026 tariff publishes them.
void fill(TestDatabase &db) {
    writeStartupRows(db);
    addTariff(db, 1, kBrandy, QStringLiteral("其他蒸馏葡萄酒制得的烈性酒"), QStringLiteral("AB"));
    addTariff(db, 2, kLipstick, QStringLiteral("其他唇用化妆品"), QStringLiteral("AB"));
    // The brandy's first legal unit is the litre, the same unit as its per-litre consumption duty.
    // That is why quantity1 feeds the 0.912元/升 part, and why leaving it empty is reported as a
    // missing first legal quantity in litres.
    db.exec(QStringLiteral("update official_hs set unit1='升', unit2='千克' where id=1"));
    db.exec(QStringLiteral("update official_hs set unit1='千克', unit2='件' where id=2"));
    addRate(db, kBrandy, "mfn", "10%", "10");
    addRate(db, kBrandy, "general", "180%", "180");
    addRate(db, kBrandy, "vat", "13%", "13");
    // A compound rate (20% plus 0.912 per litre) has no one percentage, so the number column is
    // NULL and only the text describes it.
    addRate(db, kBrandy, "consumption", "20%+0.912元/升", "null");
    addRate(db, kLipstick, "mfn", "5%", "5");
    addRate(db, kLipstick, "vat", "13%", "13");
    // A consumption rate that depends on the duty-paid price per piece. The calculator refuses to
    // guess it, as the second test checks.
    addRate(db, kLipstick, "consumption", "完税价大于等于15元：15%，完税价小于15元：0。", "null");
    // These two partner rows are the origins `pickOrigin` chooses from in the tests below.
    for (const char *country : {"美国", "韩国"})
        db.exec(QStringLiteral("insert into partner_country values ('1','%1')").arg(QString::fromUtf8(country)));
}

// Members are built in declaration order: the settings folder, the recording platform and the
// database all exist before the main window. They are destroyed in reverse, so the window goes
// first. `platform.boxes` collects every message box the program raises.
struct Window {
    QTemporaryDir settingsDir;
    RecordingPlatform platform;
    TestDatabase db;
    std::unique_ptr<MainWindow> form;

    Window() {
        // Remembered origin, value and rate go to a fresh temporary folder for each test. They
        // still survive `open()` within one Window, which the last test relies on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        fill(db);
        open();
    }
    // Replacing `form` destroys the previous main window after the new one is made. Any calculator
    // pointer taken from the old window must be fetched again, as the last test does.
    void open() {
        form = std::make_unique<MainWindow>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Opens the detail view of a code from the tariff grid, then the calculator.
    ImportTaxWindow *openTax(const QString &code) {
        // `setText` plus Return runs the search. Clicking the code cell then fills the detail
        // view, where the calculator's link appears.
        control<QLineEdit>(*form, "edtCode")->setText(code);
        QTest::keyClick(control<QLineEdit>(*form, "edtCode"), Qt::Key_Return);
        clickCell(control<DataGrid>(*form, "dbgrd1"), rowOf(control<DataGrid>(*form, "dbgrd1"), "hs_code", code),
                  "hs_code");
        EXPECT_TRUE(control<ClickLabel>(*form, "lblImportTax")->isVisible());
        QTest::mouseClick(control<ClickLabel>(*form, "lblImportTax"), Qt::LeftButton);
        // `EXPECT` rather than `ASSERT`: a failure is recorded but the possibly null pointer is
        // still returned to the caller.
        EXPECT_TRUE(form->detail()->importTax() && form->detail()->importTax()->isVisible());
        return form->detail()->importTax();
    }
};

// `selectAll` first, so the single key event replaces whatever the box held. This lets a test
// retype a box over earlier values, as the bounds loop does.
void type(ImportTaxWindow *view, const char *box, const char *text) {
    QLineEdit *edit = control<QLineEdit>(*view, box);
    edit->selectAll();
    // Typed as an input method would deliver it: one key event carrying the text.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString::fromUtf8(text), Qt::NoModifier);
}

} // namespace

TEST(ImportTaxWindow, EachStepWithItsSumAndTheTotal) {
    Window w;
    ImportTaxWindow *view = w.openTax(kBrandy);
    EXPECT_EQ(control<QLabel>(*view, "title")->text(), QStringLiteral("2208200090  其他蒸馏葡萄酒制得的烈性酒"));
    // Nothing to work out before a value is typed.
    EXPECT_EQ(control<QTableWidget>(*view, "steps")->rowCount(), 0);
    EXPECT_EQ(control<QLabel>(*view, "message")->text(), QStringLiteral("请输入完税价格。"));
    // The United States has no agreement rate here, so the duty falls to MFN 10%, which the note
    // below confirms.
    pickOrigin(view, QStringLiteral("美国"));
    type(view, "value", "10000");
    type(view, "quantity1", "700");
    // Return in a box recalculates. The total 6439.24 is 1000 + 3548 + 1891.24, and the VAT base
    // equals the consumption base, 14548.
    QTest::keyClick(control<QLineEdit>(*view, "quantity1"), Qt::Key_Return);
    // Worked by hand: duty 10000 × 10% = 1000; consumption base (10000 + 1000 + 700 × 0.912) ÷ 0.8
    // = 14548, tax 14548 × 20% + 638.40 = 3548; VAT 14548 × 13% = 1891.24.
    EXPECT_EQ(tableRows(control<QTableWidget>(*view, "steps")),
              (QStringList{
                  "完税价格|||10000.00",
                  "关税|最惠国税率 10%|10000.00 × 10% = 1000.00|1000.00",
                  "消费税|20%+0.912元/升|组成计税价格 (10000.00 + 1000.00 + 638.40) ÷ (1 − 20%) = 14548.00；"
                  "14548.00 × 20% + 700 升 × 0.912元/升 = 3548.00|3548.00",
                  "增值税|13%|(10000.00 + 1000.00 + 3548.00) × 13% = 1891.24|1891.24",
                  "合计|||6439.24",
              }));
    // A successful calculation clears the message line.
    EXPECT_EQ(control<QLabel>(*view, "message")->text(), QString());
    EXPECT_EQ(control<QLabel>(*view, "note")->text(),
              QStringLiteral("原产于美国：无适用的协定税率，适用最惠国税率 10%。"));
    // In dollars at 7.1, by the button: 71000; duty 7100; the litres stay as typed.
    type(view, "currencyRate", "7.1");
    QTest::mouseClick(control<QPushButton>(*view, "calculate"), Qt::LeftButton);
    const QStringList dollars = tableRows(control<QTableWidget>(*view, "steps"));
    ASSERT_EQ(dollars.size(), 5);
    EXPECT_EQ(dollars[0], QStringLiteral("完税价格||10000 × 7.1 = 71000.00|71000.00"));
    EXPECT_EQ(dollars[1], QStringLiteral("关税|最惠国税率 10%|71000.00 × 10% = 7100.00|7100.00"));
    // Errors and gaps go to the message line and the table, never to a message box.
    EXPECT_TRUE(w.platform.boxes.isEmpty());
}

TEST(ImportTaxWindow, WhatCannotBeWorkedOutSaysWhyAndKeepsTheInput) {
    Window w;
    ImportTaxWindow *view = w.openTax(kBrandy);
    type(view, "value", "10000");
    // Return in the value box works out what it can even with quantity1 empty.
    QTest::keyClick(control<QLineEdit>(*view, "value"), Qt::Key_Return);
    // Without its litres: the duty stands, the rest is open, and the message says what is missing.
    QStringList rows = tableRows(control<QTableWidget>(*view, "steps"));
    // Still five rows: the duty is worked out, consumption and total show as not computable, and
    // the VAT row is not checked here.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1], QStringLiteral("关税|最惠国税率 10%|10000.00 × 10% = 1000.00|1000.00"));
    EXPECT_EQ(rows[2],
              QStringLiteral("消费税|20%+0.912元/升|缺少第一法定数量（升）：税率 20%+0.912元/升 按升计。|无法计算"));
    EXPECT_EQ(rows[4], QStringLiteral("合计||有税额无法计算，未能合计|无法计算"));
    EXPECT_TRUE(control<QLabel>(*view, "message")->text().startsWith(QStringLiteral("消费税：缺少第一法定数量（升）")));

    // Input it cannot read: said, the table cleared, the text left for the user to mend.
    type(view, "quantity1", "七百");
    // Text that is not a number is named in the message. The table is emptied, but the box keeps
    // the text.
    QTest::keyClick(control<QLineEdit>(*view, "quantity1"), Qt::Key_Return);
    EXPECT_EQ(control<QLabel>(*view, "message")->text(), QStringLiteral("第一法定数量须为数字：七百"));
    EXPECT_EQ(control<QTableWidget>(*view, "steps")->rowCount(), 0);
    EXPECT_EQ(control<QLineEdit>(*view, "quantity1")->text(), QStringLiteral("七百"));
    // Cleared so the next check concerns the value alone. A negative value fails the "not less
    // than 0" rule.
    control<QLineEdit>(*view, "quantity1")->clear();
    type(view, "value", "-5");
    QTest::keyClick(control<QLineEdit>(*view, "value"), Qt::Key_Return);
    EXPECT_EQ(control<QLabel>(*view, "message")->text(), QStringLiteral("完税价格须为不小于 0 的数。"));
    EXPECT_EQ(control<QTableWidget>(*view, "steps")->rowCount(), 0);

    // A consumption tax that depends on the price per piece is not guessed.
    view = w.openTax(kLipstick);
    EXPECT_EQ(control<QLineEdit>(*view, "quantity1")->text(), QString()); // a new code, new quantities
    type(view, "value", "100");
    QTest::keyClick(control<QLineEdit>(*view, "value"), Qt::Key_Return);
    rows = tableRows(control<QTableWidget>(*view, "steps"));
    ASSERT_EQ(rows.size(), 5);
    // Only the ending is fixed; the start of the row carries the lipstick's rate text.
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral("随价格或条件而定，无法自动计算。|无法计算"))) << rows[2].toStdString();
    EXPECT_TRUE(w.platform.boxes.isEmpty());
}

TEST(ImportTaxWindow, NumbersPastTheirBoundsAreRefusedWithTheReason) {
    Window w;
    ImportTaxWindow *view = w.openTax(kBrandy);
    const struct {
        const char *box, *text, *says;
    } cases[] = {
        {"value", "1e17", "完税价格折合人民币不能超过 1 万亿元。"},
        {"value", "1e400", "完税价格须为数字：1e400"},
        {"value", "nan", "完税价格须为不小于 0 的数。"},
        {"currencyRate", "20000", "汇率不能大于 10000（1 单位外币折合人民币的元数）。"},
        {"quantity1", "1e13", "数量不能超过 1 万亿。"},
    };
    // Each case first restores three valid inputs and checks for five rows. An empty table
    // afterwards is then caused by the one bad box alone.
    for (const auto &c : cases) {
        type(view, "value", "10000");
        type(view, "currencyRate", "1");
        type(view, "quantity1", "700");
        QTest::keyClick(control<QLineEdit>(*view, "value"), Qt::Key_Return);
        ASSERT_EQ(control<QTableWidget>(*view, "steps")->rowCount(), 5);
        type(view, c.box, c.text);
        QTest::keyClick(control<QLineEdit>(*view, c.box), Qt::Key_Return);
        EXPECT_EQ(control<QLabel>(*view, "message")->text(), QString::fromUtf8(c.says)) << c.text;
        EXPECT_EQ(control<QTableWidget>(*view, "steps")->rowCount(), 0) << c.text;
    }
    // At the bound: every step worked out, nothing below zero.
    type(view, "value", "1000000000000");
    type(view, "currencyRate", "1");
    type(view, "quantity1", "700");
    QTest::keyClick(control<QLineEdit>(*view, "value"), Qt::Key_Return);
    EXPECT_EQ(control<QLabel>(*view, "message")->text(), QString());
    const QStringList rows = tableRows(control<QTableWidget>(*view, "steps"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1], QStringLiteral("关税|最惠国税率 10%|1000000000000.00 × 10% = 100000000000.00|100000000000.00"));
    EXPECT_TRUE(w.platform.boxes.isEmpty());
}

TEST(ImportTaxWindow, RemembersOriginValueAndRateAndEscCloses) {
    Window w;
    ImportTaxWindow *view = w.openTax(kBrandy);
    pickOrigin(view, QStringLiteral("韩国"));
    type(view, "value", "2500");
    type(view, "currencyRate", "7.2");
    // Return in the rate box calculates, and by then origin, value and rate are kept in the user's
    // settings.
    QTest::keyClick(control<QLineEdit>(*view, "currencyRate"), Qt::Key_Return);
    // Esc in any box of the calculator hides it.
    QTest::keyClick(control<QLineEdit>(*view, "value"), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());

    w.open(); // a new main window: a new calculator, the inputs from the user's settings
    view = w.openTax(kBrandy);
    EXPECT_EQ(control<QComboBox>(*view, "origin")->currentText(), QStringLiteral("韩国"));
    EXPECT_EQ(control<QLineEdit>(*view, "value")->text(), QStringLiteral("2500"));
    EXPECT_EQ(control<QLineEdit>(*view, "currencyRate")->text(), QStringLiteral("7.2"));
    // And it works out with them at once: 2500 × 7.2 = 18000.
    EXPECT_EQ(control<QTableWidget>(*view, "steps")->item(0, 3)->text(), QStringLiteral("18000.00"));
}
