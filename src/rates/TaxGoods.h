#pragma once
#include "rates/RateSheet.h"

#include <QSqlDatabase>
#include <QString>

// What the lookup database says of one code for working out its import taxes: its duties, its
// VAT and consumption tax, and the legal units its quantities are declared in (a duty or tax
// per unit is per one of them).
struct TaxGoods {
    bool found = false; // the tariff lists the code
    QString unit1, unit2; // first and second legal unit: "千克", "升"; unit2 may be empty
    RateSheet duties; // as the rates-by-origin window reads them
    RateSheet taxes; // VAT and consumption tax

    // Throws AppError when the database cannot be read.
    static TaxGoods read(const QSqlDatabase &db, const QString &scrambledCode);
};
