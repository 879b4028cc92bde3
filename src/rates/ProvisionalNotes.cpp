/*
 * Builds a note for each code whose provisional rate is lower than its MFN rate. Both kinds are
 * read in one query, paired by upper-cased code, and the note shows both rates' texts.
 */
#include "rates/ProvisionalNotes.h"

#include "data/RateSchema.h"
#include "data/Statement.h"
#include "rates/OriginRates.h"

#include <QSqlQuery>

void ProvisionalNotes::load(const QSqlDatabase &db) {
    loaded_ = true;
    notes_.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only the codes with a provisional rate, with their MFN rate beside it.
    if (!Statements::prepare(q,
                             Statement("select code, kind, rate_text, rate_percent from tariff_rate "
                                       "where kind in (?,?) and code in (select code from tariff_rate where kind = ?)",
                                       {RateSchema::kMfn, RateSchema::kProvisional, RateSchema::kProvisional})) ||
        !q.exec())
        return;
    // A repeated code and kind overwrites the earlier row, so the last row read is used.
    QHash<QString, PublishedRate> mfn, provisional;
    while (q.next()) {
        PublishedRate r{q.value(1).toString(), {}, q.value(2).toString(), std::nullopt};
        // A Null percent stays empty, so rateAmount works from the published text instead.
        if (!q.value(3).isNull()) r.percent = q.value(3).toDouble();
        (r.kind == RateSchema::kMfn ? mfn : provisional).insert(q.value(0).toString().toUpper(), r);
    }
    for (auto p = provisional.cbegin(); p != provisional.cend(); ++p) {
        const auto m = mfn.constFind(p.key());
        if (m == mfn.cend()) continue;
        // Only rates of one form compare: a per-unit rate is not lower than a percentage.
        const std::optional<RateAmount> low = rateAmount(*p), high = rateAmount(*m);
        // Only a strictly lower rate of the same form gets a note. For example, provisional 3%
        // against MFN 6% gets one, while 6% against 6% does not.
        if (!low || !high || low->unit != high->unit || low->value >= high->value) continue;
        notes_.insert(p.key(), QStringLiteral("暂定税率 %1（低于最惠国税率 %2）")
                                   .arg(OriginRates::rateText(*p), OriginRates::rateText(*m)));
    }
}
