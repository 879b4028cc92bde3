/*
 * Shows one tariff code's published rates in a table and marks which of them apply to a chosen
 * origin. showCode reads the code's rate sheet and the partner countries through the shared
 * connection, fills the origin box quietly and restores the origin saved in user settings.
 * chooseOrigin saves a picked origin and refills. fill asks OriginRates::choose for the applicable
 * rows and the lowest one, then rebuilds every row and the summary line beneath.
 */
#include "app/RatesByOrigin.h"

#include "app/RateWindowParts.h"
#include "app/UserSettings.h"
#include "chrome/ScreenPlace.h"
#include "data/AppError.h"
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "data/RateSchema.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The mark stands before the long list of countries, so it is seen without scrolling.
enum Column { Kind, Rate, Form, Mark, Countries };

// How a duty is levied, from its published text.
QString levy(const PublishedRate &r) {
    // A percentage rate is levied by value; otherwise a parsed amount shows its unit, and text
    // with no amount falls to the composite/other label.
    if (r.percent) return QStringLiteral("从价");
    const std::optional<RateAmount> a = rateAmount(r);
    return a ? QStringLiteral("从量（%1）").arg(a->unit) : QStringLiteral("复合/其他");
}

} // namespace

// Under this key the last picked origin survives closing the window and restarting.
QString RatesByOrigin::settingsKey() { return QStringLiteral("ratesByOrigin/origin"); }

RatesByOrigin::RatesByOrigin(Connection &connection, QWidget *parent)
    : QWidget(parent, Qt::Window), connection_(connection) {
    setObjectName(QStringLiteral("RatesByOrigin"));
    setWindowTitle(QStringLiteral("按原产地查看税率"));
    RateWindowParts::closeOnEscape(this);
    auto *layout = new QVBoxLayout(this);
    title_ = RateWindowParts::boldTitle(this);
    layout->addWidget(title_);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("原产国（地区）："), this));
    origin_ = RateWindowParts::originBox(this);
    row->addWidget(origin_);
    row->addStretch();
    layout->addLayout(row);

    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("rates"));
    table_->setHorizontalHeaderLabels({QStringLiteral("税率种类"), QStringLiteral("税率"), QStringLiteral("计征方式"),
                                       QStringLiteral("最低"), QStringLiteral("适用国家或地区")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->hide();
    table_->setWordWrap(true);
    table_->horizontalHeader()->setSectionResizeMode(Countries, QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setObjectName(QStringLiteral("summary"));
    layout->addWidget(summary_);
    resize(760, 600);
    // Each time it opens: beside the main window, wholly on the screen that shows it.
    if (parent) ScreenPlace::openBeside(*this, *parent);

    // Only changes made while signals flow reach chooseOrigin; showCode fills the box under a
    // blocker and calls fill itself.
    connect(origin_, &QComboBox::currentIndexChanged, this, &RatesByOrigin::chooseOrigin);
}

void RatesByOrigin::showCode(const QString &plainCode, const QString &name) {
    title_->setText(QStringLiteral("%1  %2").arg(plainCode, name));
    try {
        connection_.ensureOpen();
        sheet_ = RateSheet::read(connection_.database(), ScrambleCode(plainCode));
        const QStringList countries = partnerCountries(connection_.database());
        // Unblocked, adding items to the empty box would make the first country current and
        // chooseOrigin would save it over the remembered origin.
        const QSignalBlocker quiet(origin_);
        origin_->clear();
        origin_->addItems(countries);
        // indexOf gives -1 when nothing is saved or the saved origin is not in this list, leaving
        // no item current, so fill works with an empty origin.
        origin_->setCurrentIndex(static_cast<int>(countries.indexOf(userSettings().value(settingsKey()).toString())));
    } catch (const AppError &e) {
        // An empty sheet replaces the previous code's, so the table does not keep showing rates of
        // another code after a failure.
        sheet_ = RateSheet();
        Notify::error(this, e.message());
    }
    fill();
}

void RatesByOrigin::chooseOrigin() {
    // Text typed that matches no item leaves the index at -1 and is not saved, so the remembered
    // origin stays.
    if (origin_->currentIndex() >= 0) userSettings().setValue(settingsKey(), origin_->currentText());
    fill();
}

void RatesByOrigin::fill() {
    const QString from = origin_->currentIndex() >= 0 ? origin_->currentText() : QString();
    const OriginRates::Choice choice = OriginRates::choose(sheet_, from);
    // The rows are rebuilt either way; the table only shows when the sheet's status is Stored.
    table_->setVisible(sheet_.status() == RateSheet::Status::Stored);
    // Rows are inserted in rate order from zero, so a row's index equals its rate's index, which
    // choice.applicable and choice.lowest refer to.
    table_->setRowCount(0);
    const QList<PublishedRate> &rates = sheet_.rates();
    for (int i = 0; i < rates.size(); ++i) {
        const PublishedRate &r = rates[i];
        const bool applies = choice.applicable.contains(i);
        // One cell per Column value: Countries + 1 gives five, in the enum's order.
        QStringList cells(Countries + 1);
        cells[Kind] = OriginRates::kindTitle(r);
        cells[Rate] = OriginRates::rateText(r);
        cells[Form] = levy(r);
        cells[Mark] = i == choice.lowest ? QStringLiteral("★") : QString();
        cells[Countries] = OriginRates::coverage(r);
        table_->insertRow(i);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Agreements that do not cover the origin stay listed, greyed.
            if (!applies && r.kind == RateSchema::kAgreement) item->setForeground(Qt::gray);
            if (i == choice.lowest) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                item->setBackground(QColor(255, 244, 204));
            }
            table_->setItem(i, c, item);
        }
    }
    // Every column before Countries fits its contents; Countries was set to stretch over the rest.
    for (int c = Kind; c < Countries; ++c) table_->resizeColumnToContents(c);
    table_->resizeRowsToContents();
    summary_->setText(OriginRates::summary(sheet_, choice, from));
}
