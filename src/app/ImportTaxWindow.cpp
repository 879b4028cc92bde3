/*
 * Lays out a form for origin, customs value, currency rate and two legal quantities, with a table
 * of tax steps below it. showCode reads the code's goods and the list of origins, then restores
 * the remembered origin without triggering a calculation. It then clears the quantities and
 * calculates once. calculate reads every box and keeps only the first problem, runs TaxCalculator,
 * fills the table with the last row bold, and lists the steps it could not work out. Each
 * successful calculation stores origin, value and rate under the settings group that the
 * constructor reads back.
 */
#include "app/ImportTaxWindow.h"

#include "app/RateWindowParts.h"
#include "app/UserSettings.h"
#include "chrome/ScreenPlace.h"
#include "data/AppError.h"
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "platform/Platform.h"
#include "rates/TaxCalculator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the steps table; calculate loops from Item to Amount, 0 to 3, over each row
// that tableRows returns.
enum Column { Item, Rate, Formula, Amount };

// A key under the window's group: "value" gives "importTax/value".
QString key(const char *name) { return ImportTaxWindow::settingsGroup() + u'/' + QLatin1String(name); }

QLineEdit *numberBox(QWidget *parent, const char *name) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(120);
    return box;
}

// An optional number from a box; `problem` says what is wrong with what was typed.
std::optional<double> optionalNumber(const QLineEdit *box, const QString &what, QString &problem) {
    // A blank box is an absent number, not an error; only text that readNumber rejects becomes a
    // problem.
    if (box->text().trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> v = TaxCalculator::readNumber(box->text());
    // Only the first bad box is reported. With a value of "abc" and a first quantity of "x", only
    // the value is named.
    if (!v && problem.isEmpty()) problem = QStringLiteral("%1须为数字：%2").arg(what, box->text());
    return v;
}

} // namespace

QString ImportTaxWindow::settingsGroup() { return QStringLiteral("importTax"); }

ImportTaxWindow::ImportTaxWindow(Connection &connection, QWidget *parent)
    : QWidget(parent, Qt::Window), connection_(connection) {
    setObjectName(QStringLiteral("ImportTaxWindow"));
    setWindowTitle(QStringLiteral("进口税费计算"));
    RateWindowParts::closeOnEscape(this);
    auto *layout = new QVBoxLayout(this);
    title_ = RateWindowParts::boldTitle(this);
    layout->addWidget(title_);

    auto *form = new QGridLayout;
    origin_ = RateWindowParts::originBox(this);
    value_ = numberBox(this, "value");
    currencyRate_ = numberBox(this, "currencyRate");
    currencyRate_->setToolTip(QStringLiteral("1 单位外币折合的人民币元数；完税价格以人民币计时填 1"));
    quantity1_ = numberBox(this, "quantity1");
    quantity2_ = numberBox(this, "quantity2");
    unit1_ = new QLabel(this);
    unit2_ = new QLabel(this);
    form->addWidget(new QLabel(QStringLiteral("原产国（地区）："), this), 0, 0);
    form->addWidget(origin_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("完税价格："), this), 1, 0);
    form->addWidget(value_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("汇率（外币折人民币）："), this), 1, 2);
    form->addWidget(currencyRate_, 1, 3);
    form->addWidget(unit1_, 2, 0);
    form->addWidget(quantity1_, 2, 1);
    form->addWidget(unit2_, 2, 2);
    form->addWidget(quantity2_, 2, 3);
    auto *go = new QPushButton(QStringLiteral("计算"), this);
    go->setObjectName(QStringLiteral("calculate"));
    form->addWidget(go, 2, 4);
    form->setColumnStretch(5, 1);
    layout->addLayout(form);

    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("steps"));
    table_->setHorizontalHeaderLabels(TaxCalculator::tableTitles());
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->hide();
    table_->setWordWrap(true);
    table_->horizontalHeader()->setSectionResizeMode(Formula, QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(message_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    layout->addWidget(note_);
    resize(820, 420);
    // Each time it opens: beside the main window, wholly on the screen that shows it.
    if (parent) ScreenPlace::openBeside(*this, *parent);

    QSettings settings = userSettings();
    value_->setText(settings.value(key("value")).toString());
    // With nothing stored, the rate starts at 1, so the value is taken as already in 元.
    currencyRate_->setText(settings.value(key("currencyRate"), QStringLiteral("1")).toString());
    for (QLineEdit *box : {value_, currencyRate_, quantity1_, quantity2_})
        connect(box, &QLineEdit::returnPressed, this, &ImportTaxWindow::calculate);
    connect(go, &QPushButton::clicked, this, &ImportTaxWindow::calculate);
    // Any change of origin recalculates; showCode blocks this signal while it refills the list.
    connect(origin_, &QComboBox::currentIndexChanged, this, &ImportTaxWindow::calculate);
}

void ImportTaxWindow::showCode(const QString &plainCode, const QString &name) {
    title_->setText(QStringLiteral("%1  %2").arg(plainCode, name));
    try {
        connection_.ensureOpen();
        goods_ = TaxGoods::read(connection_.database(), ScrambleCode(plainCode));
        const QStringList countries = partnerCountries(connection_.database());
        // Without the blocker, clear, addItems and setCurrentIndex would each start a calculation
        // on a half-built list.
        const QSignalBlocker quiet(origin_);
        origin_->clear();
        origin_->addItems(countries);
        // indexOf gives -1 when no origin is stored or it is not in the list; then nothing is
        // selected and calculate passes an empty origin.
        origin_->setCurrentIndex(static_cast<int>(countries.indexOf(userSettings().value(key("origin")).toString())));
    } catch (const AppError &e) {
        // After a failure the goods are empty: the unit labels show no unit, the second quantity
        // is hidden, and the calculation runs on empty goods.
        goods_ = TaxGoods();
        Notify::error(this, e.message());
    }
    // The quantities belong to the goods of one code: a new code starts without them.
    quantity1_->clear();
    quantity2_->clear();
    unit1_->setText(QStringLiteral("第一法定数量（%1）：").arg(goods_.unit1));
    unit2_->setText(QStringLiteral("第二法定数量（%1）：").arg(goods_.unit2));
    unit2_->setVisible(!goods_.unit2.isEmpty());
    quantity2_->setVisible(!goods_.unit2.isEmpty());
    calculate();
}

void ImportTaxWindow::calculate() {
    table_->setRowCount(0);
    note_->clear();
    message_->clear();
    if (value_->text().trimmed().isEmpty()) {
        message_->setText(QStringLiteral("请输入完税价格。"));
        return;
    }
    QString problem;
    TaxCalculator::Input in;
    in.origin = origin_->currentIndex() >= 0 ? origin_->currentText() : QString();
    // A bad value falls back to 0 only to fill the input; its problem stops the calculation before
    // it is used.
    in.value = optionalNumber(value_, QStringLiteral("完税价格"), problem).value_or(0);
    in.currencyRate = optionalNumber(currencyRate_, QStringLiteral("汇率"), problem).value_or(1);
    in.quantity1 = optionalNumber(quantity1_, QStringLiteral("第一法定数量"), problem);
    in.quantity2 = optionalNumber(quantity2_, QStringLiteral("第二法定数量"), problem);
    // The calculator runs only when every box could be read; otherwise an empty Result stands in
    // and the input's problem is shown.
    const TaxCalculator::Result r = problem.isEmpty() ? TaxCalculator::calculate(goods_, in) : TaxCalculator::Result{};
    // A problem found by the calculator is shown only when the input had none.
    if (problem.isEmpty()) problem = r.problem;
    if (!problem.isEmpty()) {
        message_->setText(problem);
        return;
    }
    // Inputs are stored only after a calculation that produced a result, so a mistyped value never
    // replaces the remembered one.
    remember();
    const QList<QStringList> rows = TaxCalculator::tableRows(r);
    QStringList problems;
    // A step with no fen amount could not be worked out; its name and reason go into the message.
    for (const TaxCalculator::Step &s : r.steps)
        if (!s.fen) problems << s.name + QStringLiteral("：") + s.problem;
    for (int i = 0; i < rows.size(); ++i) {
        table_->insertRow(i);
        for (int c = Item; c <= Amount; ++c) {
            auto *item = new QTableWidgetItem(rows[i][c]);
            if (c == Amount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The last row from tableRows is the total, so it is set bold.
            if (i == rows.size() - 1) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            table_->setItem(i, c, item);
        }
    }
    // A little room beside the text; a long conditional rate wraps rather than squeezing the sums.
    for (int c : {Item, Rate, Amount}) {
        table_->resizeColumnToContents(c);
        table_->setColumnWidth(c, table_->columnWidth(c) + 12);
    }
    // The cap applies after the 12 pixels of padding, so the Rate column is at most 180 pixels
    // wide.
    table_->setColumnWidth(Rate, std::min(table_->columnWidth(Rate), 180));
    table_->resizeRowsToContents();
    if (!problems.isEmpty()) message_->setText(problems.join(u'\n') + QStringLiteral("\n有税额无法计算，未能合计。"));
    // The note is taken from the first step.
    note_->setText(r.steps.first().note);
}

void ImportTaxWindow::remember() {
    QSettings settings = userSettings();
    // With no origin selected, the stored origin is left as it was.
    if (origin_->currentIndex() >= 0) settings.setValue(key("origin"), origin_->currentText());
    // The text is stored trimmed, as typed, not as the parsed number.
    settings.setValue(key("value"), value_->text().trimmed());
    settings.setValue(key("currencyRate"), currencyRate_->text().trimmed());
}
