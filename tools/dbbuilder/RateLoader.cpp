/*
 * Fills the rate tables of a builder database from CSV files, replacing what they held.
 * loadPublishedRates writes one tariff_rate row for each non-empty rate cell of the tariff file.
 * Those cells come from eight fixed columns plus every agreement_<partner> column.
 * loadPartnerCountries writes one partner_country row per record, and both functions first run
 * RateSchema's create statements, then return the number of rows written.
 */
#include "dbbuilder/RateLoader.h"

#include "data/AppError.h"
#include "data/CodeCodec.h"
#include "data/RateSchema.h"
#include "dbbuilder/BuilderDatabase.h"
#include "dbbuilder/Csv.h"
#include "dbbuilder/Rates.h"

namespace {

// A header agreement_X becomes an agreement rate with partner X. The prefix alone names no partner
// and is ignored.
const QString kAgreementPrefix = QStringLiteral("agreement_");

void ensureTables(BuilderDatabase &db) {
    for (const QString &s : RateSchema::createStatements()) db.exec(s);
}

} // namespace

int loadPublishedRates(BuilderDatabase &db, const CsvFile &tariff) {
    struct Source {
        int column;
        QString kind, partner;
    };
    const QList<std::pair<const char *, QString>> fixed = {
        {"mfn_rate", RateSchema::kMfn},
        {"provisional_rate", RateSchema::kProvisional},
        {"general_rate", RateSchema::kGeneral},
        {"export_tax_rate", RateSchema::kExport},
        {"export_t8_unidentified", RateSchema::kExportProvisional},
        {"export_rebate_rate", RateSchema::kExportRebate},
        {"vat_rate", RateSchema::kVat},
        {"consumption_tax", RateSchema::kConsumption},
    };
    QList<Source> sources;
    // Fixed columns are looked up with requireColumn; agreement columns are taken only where the
    // header has them.
    for (const auto &[column, kind] : fixed) sources.append({tariff.requireColumn(column), kind, QString()});
    for (int i = 0; i < tariff.header().size(); ++i) {
        const QString &h = tariff.header()[i];
        if (h.startsWith(kAgreementPrefix) && h.size() > kAgreementPrefix.size())
            sources.append({i, RateSchema::kAgreement, h.mid(kAgreementPrefix.size())});
    }
    const int code = tariff.requireColumn("code");

    // The schema statements run before the delete, so the delete and the inserts have their table.
    ensureTables(db);
    db.exec(QStringLiteral("delete from tariff_rate"));
    Inserter ins(db, "insert into tariff_rate (code, kind, partner, rate_text, rate_percent) values (?,?,?,?,?)");
    int rows = 0;
    for (const CsvRecord &r : tariff.records()) {
        // The code is trimmed and passed through ScrambleCode once per record, then shared by all
        // of that record's rate rows.
        const QString scrambled = ScrambleCode(r.fields[code].trimmed());
        for (const Source &s : sources) {
            const QString text = r.fields[s.column].trimmed();
            if (text.isEmpty()) continue;
            // Fixed kinds carry an empty partner, which goes to textOrNull. rows counts cells, so
            // a record with an MFN rate and two agreement rates adds 3.
            ins.text(scrambled).text(s.kind).textOrNull(s.partner).text(text).real(percentRate(text)).insert();
            ++rows;
        }
    }
    return rows;
}

int loadPartnerCountries(BuilderDatabase &db, const CsvFile &countries) {
    const int code = countries.requireColumn("code");
    // column() gives -1 when a header is absent, so a zh column takes precedence over name only
    // when the file has one.
    const int name = countries.column("zh") >= 0 ? countries.column("zh") : countries.requireColumn("name");
    ensureTables(db);
    db.exec(QStringLiteral("delete from partner_country"));
    Inserter ins(db, "insert into partner_country (code, name) values (?,?)");
    int rows = 0;
    for (const CsvRecord &r : countries.records()) {
        // value() reads a missing cell of a short record as empty, so such a record fails on its
        // name instead of indexing past its fields.
        const QString n = r.fields.value(name).trimmed();
        if (n.isEmpty()) throw AppError(csvError(countries.name(), r.line, QStringLiteral("名称为空")));
        ins.text(r.fields.value(code).trimmed()).text(n).insert();
        ++rows;
    }
    return rows;
}
