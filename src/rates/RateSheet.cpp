/*
 * Reads one code's rows from tariff_rate into a RateSheet: duties through read and import taxes
 * through readTaxes. Both go through readKinds, which splices a fixed kind test into the SQL and
 * binds the code and the kinds in placeholder order. A sheet stays NoRateData when the rate table
 * is missing or empty, becomes NoRates when nothing matches the code, and is Stored otherwise. run
 * prepares, binds and executes each query, throwing AppError on any failure.
 */
#include "rates/RateSheet.h"

#include "data/AppError.h"
#include "data/RateSchema.h"
#include "rates/OriginRates.h"
#include "rates/RateForm.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Values are bound positionally, so their order must follow the ? marks in sql.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw AppError(q.lastError().text());
    for (const QVariant &v : values) q.addBindValue(v);
    if (!q.exec()) throw AppError(q.lastError().text());
    return q;
}

bool hasAnyRate(const QSqlDatabase &db) {
    // Asked of the driver, so a database server answers as the file does.
    if (!db.tables().contains(RateSchema::kRateTable, Qt::CaseInsensitive)) return false;
    QSqlQuery any = run(db, QStringLiteral("select 1 from tariff_rate limit 1"));
    return any.next();
}

} // namespace

// Only a plain percentage or a per-unit amount can be compared; a compound or Unknown form gives
// none.
std::optional<RateAmount> rateAmount(const PublishedRate &rate) {
    const RateForm f = parseRateForm(rate);
    if (f.kind == RateForm::Percent) return RateAmount{f.percent, QString()};
    if (f.kind == RateForm::PerUnit) return RateAmount{f.amount, QStringLiteral("元/") + f.unit};
    return std::nullopt;
}

RateSheet RateSheet::read(const QSqlDatabase &db, const QString &scrambledCode) {
    // A rebate and the import taxes are no duty.
    return readKinds(db, scrambledCode, QStringLiteral("not in (?,?,?)"),
                     {RateSchema::kExportRebate, RateSchema::kVat, RateSchema::kConsumption});
}

RateSheet RateSheet::readTaxes(const QSqlDatabase &db, const QString &scrambledCode) {
    return readKinds(db, scrambledCode, QStringLiteral("in (?,?)"), {RateSchema::kVat, RateSchema::kConsumption});
}

RateSheet RateSheet::readKinds(const QSqlDatabase &db, const QString &scrambledCode, const QString &kindTest,
                               const QStringList &kinds) {
    RateSheet sheet;
    // This keeps the default NoRateData status, which tells a database without rates apart from a
    // code without any.
    if (!hasAnyRate(db)) return sheet;
    // The code is bound first because "code = ?" comes before the kind placeholders.
    QVariantList values{scrambledCode};
    for (const QString &k : kinds) values << k;
    QSqlQuery q = run(db,
                      QStringLiteral("select kind, partner, rate_text, rate_percent from tariff_rate "
                                     "where code = ? and kind %1 order by rowid")
                          .arg(kindTest),
                      values);
    while (q.next()) {
        PublishedRate r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), std::nullopt};
        // A NULL rate_percent leaves percent empty, so parseRateForm falls back to the text.
        if (!q.value(3).isNull()) r.percent = q.value(3).toDouble();
        sheet.rates_.append(r);
    }
    sheet.status_ = sheet.rates_.isEmpty() ? Status::NoRates : Status::Stored;
    return sheet;
}

RateSheet RateSheet::fromRates(QList<PublishedRate> rates) {
    RateSheet sheet;
    sheet.rates_ = std::move(rates);
    sheet.status_ = sheet.rates_.isEmpty() ? Status::NoRates : Status::Stored;
    return sheet;
}

// Rows are read in rowid order, so "first" means the first one stored.
int RateSheet::indexOf(const QString &kind) const {
    for (int i = 0; i < rates_.size(); ++i)
        if (rates_[i].kind == kind) return i;
    return -1;
}

QStringList partnerCountries(const QSqlDatabase &db) {
    QStringList names;
    if (db.tables().contains(RateSchema::kCountryTable, Qt::CaseInsensitive))
        for (QSqlQuery q = run(db, QStringLiteral("select name from partner_country order by rowid")); q.next();)
            names << q.value(0).toString();
    // When the partner_country table is absent or empty, the agreement countries are returned
    // instead.
    return names.isEmpty() ? OriginRates::agreementCountries() : names;
}
