/*
 * Reads a code's legal units from official_hs and, only for a listed code, its duties and taxes.
 * An unlisted code comes back with found false, empty units and both sheets at NoRateData.
 */
#include "rates/TaxGoods.h"

#include "data/AppError.h"

#include <QSqlError>
#include <QSqlQuery>

TaxGoods TaxGoods::read(const QSqlDatabase &db, const QString &scrambledCode) {
    TaxGoods goods;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select unit1, unit2 from official_hs where hs_code = ?")))
        throw AppError(q.lastError().text());
    q.addBindValue(scrambledCode);
    if (!q.exec()) throw AppError(q.lastError().text());
    if (!q.next()) return goods; // a code the tariff does not list has nothing to compute
    goods.found = true;
    goods.unit1 = q.value(0).toString().trimmed();
    goods.unit2 = q.value(1).toString().trimmed();
    goods.duties = RateSheet::read(db, scrambledCode);
    goods.taxes = RateSheet::readTaxes(db, scrambledCode);
    return goods;
}
