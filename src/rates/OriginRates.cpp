/*
 * Decides which of a code's published rates applies to goods of an origin, and words that choice
 * for the user. choose() gathers the MFN and provisional rates and the agreement rates whose
 * partner's members include the origin, then uses lowestOf twice: once for the base and once for
 * the overall lowest. summary() reads the resulting Choice back as indexes into the same sheet, so
 * it must be given the Choice that choose() made from that sheet. memberCountries() expands group
 * partners through one static table, which agreementCountries() also draws its list from.
 */
#include "rates/OriginRates.h"

#include "data/RateSchema.h"

#include <QHash>
#include <QLocale>

namespace OriginRates {

namespace {

// Built once on first use. A partner missing from this table stands for itself, and a country may
// belong to several groups.
const QHash<QString, QStringList> &groups() {
    static const QHash<QString, QStringList> map = {
        // The Asia-Pacific Trade Agreement.
        {QStringLiteral("亚太"),
         {QStringLiteral("孟加拉国"), QStringLiteral("印度"), QStringLiteral("老挝"), QStringLiteral("韩国"),
          QStringLiteral("斯里兰卡"), QStringLiteral("蒙古")}},
        {QStringLiteral("东盟"),
         {QStringLiteral("文莱"), QStringLiteral("柬埔寨"), QStringLiteral("印度尼西亚"), QStringLiteral("老挝"),
          QStringLiteral("马来西亚"), QStringLiteral("缅甸"), QStringLiteral("菲律宾"), QStringLiteral("新加坡"),
          QStringLiteral("泰国"), QStringLiteral("越南")}},
        {QStringLiteral("台湾"), {QStringLiteral("中国台湾")}},
        {QStringLiteral("香港"), {QStringLiteral("中国香港")}},
        {QStringLiteral("澳门"), {QStringLiteral("中国澳门")}},
    };
    return map;
}

bool isBase(const QString &kind) { return kind == RateSchema::kMfn || kind == RateSchema::kProvisional; }

// The index of the lowest of `candidates`, the earliest on a tie; -1 with `comparable` false
// when they are not all of one form. A lone candidate is the lowest whatever its form, and a
// duty of nothing (0%, 0元/千克) is lower than any other.
int lowestOf(const RateSheet &sheet, const QList<int> &candidates, bool &comparable) {
    // An empty list leaves best at -1 with comparable still true, which choose() and summary()
    // rely on when a sheet has no base rate.
    comparable = true;
    // A lone candidate returns before its form is read, so even a compound duty can be the lowest.
    if (candidates.size() == 1) return candidates.first();
    // A zero duty wins before any form check, even beside candidates that cannot be compared; of
    // several zeros the earliest listed wins.
    for (int i : candidates)
        if (const std::optional<RateAmount> a = rateAmount(sheet.rates()[i]); a && a->value == 0) return i;
    int best = -1;
    std::optional<RateAmount> bestAmount;
    for (int i : candidates) {
        const std::optional<RateAmount> a = rateAmount(sheet.rates()[i]);
        // One unreadable candidate, or a unit that differs from the one held so far, makes the
        // whole list incomparable.
        if (!a || (bestAmount && a->unit != bestAmount->unit)) {
            comparable = false;
            return -1;
        }
        // Strict less-than keeps the earlier candidate on a tie. For example, with 5% then 5%, the
        // first is kept, which is why candidates are listed bases first.
        if (!bestAmount || a->value < bestAmount->value) {
            best = i;
            bestAmount = a;
        }
    }
    return best;
}

} // namespace

// A partner absent from the table maps to a one-element list of itself.
QStringList memberCountries(const QString &partner) { return groups().value(partner, {partner}); }

QStringList agreementCountries() {
    QStringList all;
    for (const QStringList &members : groups()) all += members;
    // These single-country partners overlap the groups in places, so duplicates are removed
    // afterwards.
    for (const char *single :
         {"智利", "巴基斯坦", "新西兰", "秘鲁", "哥斯达黎加", "瑞士", "冰岛", "澳大利亚", "韩国", "格鲁吉亚",
          "毛里求斯", "新加坡", "柬埔寨", "尼加拉瓜", "厄瓜多尔", "塞尔维亚", "洪都拉斯", "马尔代夫"})
        all << QString::fromUtf8(single);
    all.removeDuplicates();
    // Sorted by the locale's collation, so the offered origins follow the user's language order
    // rather than code points.
    std::sort(all.begin(), all.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    return all;
}

Choice choose(const RateSheet &sheet, const QString &origin) {
    Choice c;
    QList<int> bases;
    // Both lists keep sheet order, so a later tie is settled by where a rate stands in the sheet.
    for (int i = 0; i < sheet.rates().size(); ++i) {
        const PublishedRate &r = sheet.rates()[i];
        if (isBase(r.kind)) bases << i;
        if (isBase(r.kind) || (r.kind == RateSchema::kAgreement && memberCountries(r.partner).contains(origin)))
            c.applicable << i;
    }
    // The provisional rate stands before MFN, so it is what applies when the two are equal.
    std::sort(bases.begin(), bases.end(), [&](int a, int b) {
        // Splits the rates into provisional and the rest, putting a provisional rate ahead of MFN.
        // Since lowestOf keeps the earlier rate on a tie, equal rates resolve to the provisional
        // one.
        return sheet.rates()[a].kind == RateSchema::kProvisional && sheet.rates()[b].kind != RateSchema::kProvisional;
    });
    bool basesCompare = true;
    c.base = lowestOf(sheet, bases, basesCompare);
    // If the bases cannot be compared, lowestOf has already seen at least two of them, so the
    // first exists.
    if (!basesCompare) c.base = bases.first(); // the provisional rate, as published
    // On a tie the rate without an agreement wins: it needs no certificate of origin.
    QList<int> candidates = bases;
    for (int i : c.applicable)
        if (!isBase(sheet.rates()[i].kind)) candidates << i;
    // Without an origin nothing is chosen: the rates are only listed.
    if (!origin.isEmpty()) c.lowest = lowestOf(sheet, candidates, c.comparable);
    return c;
}

// An unknown kind is shown as its stored name.
QString kindTitle(const PublishedRate &rate) {
    if (rate.kind == RateSchema::kMfn) return QStringLiteral("最惠国税率");
    if (rate.kind == RateSchema::kProvisional) return QStringLiteral("暂定税率");
    if (rate.kind == RateSchema::kGeneral) return QStringLiteral("普通税率");
    if (rate.kind == RateSchema::kExport) return QStringLiteral("出口税率");
    if (rate.kind == RateSchema::kExportProvisional) return QStringLiteral("出口暂定税率");
    if (rate.kind == RateSchema::kExportRebate) return QStringLiteral("出口退税率");
    if (rate.kind == RateSchema::kVat) return QStringLiteral("增值税率");
    if (rate.kind == RateSchema::kConsumption) return QStringLiteral("消费税率");
    if (rate.kind == RateSchema::kAgreement) return QStringLiteral("协定税率（%1）").arg(rate.partner);
    return rate.kind;
}

QString rateText(const PublishedRate &rate) {
    if (!rate.percent) return rate.text;
    // The C locale always writes a point as the decimal separator, and 'g' with 15 digits drops
    // trailing zeros. For example, 12.0 becomes "12%" and 12.5 becomes "12.5%".
    return QLocale::c().toString(*rate.percent, 'g', 15) + u'%';
}

QString coverage(const PublishedRate &r) {
    if (r.kind == RateSchema::kAgreement) return memberCountries(r.partner).join(QStringLiteral("、"));
    if (r.kind == RateSchema::kGeneral) return QStringLiteral("无最惠国待遇的国家或地区");
    if (r.kind == RateSchema::kExport || r.kind == RateSchema::kExportProvisional) return QStringLiteral("出口");
    // Every kind not handled above, the base rates included, covers all origins.
    return QStringLiteral("所有国家或地区");
}

QString summary(const RateSheet &sheet, const Choice &choice, const QString &origin) {
    switch (sheet.status()) {
    case RateSheet::Status::NoRateData:
        return QStringLiteral("此数据库未保存按原产地的税率数据。");
    case RateSheet::Status::NoRates:
        return QStringLiteral("此商品编码没有税率数据。");
    case RateSheet::Status::Stored:
        break;
    }
    // A base below zero means the sheet has neither an MFN nor a provisional rate.
    if (choice.base < 0) return QStringLiteral("此商品编码没有最惠国税率或暂定税率。");
    const PublishedRate &base = sheet.rates()[choice.base];
    const QString otherwise = QStringLiteral("%1 %2").arg(kindTitle(base), rateText(base));
    if (origin.isEmpty()) return sentence(QStringLiteral("请选择原产国（地区）；无协定时适用%1").arg(otherwise));
    const QString from = QStringLiteral("原产于%1").arg(origin);
    if (!choice.comparable)
        return sentence(QStringLiteral("%1：适用税率形式不同，无法比较高低；无协定时适用%2").arg(from, otherwise));
    // Here the base exists, so the candidates are not empty; with an origin and comparable rates,
    // lowest is therefore a valid index.
    const PublishedRate &lowest = sheet.rates()[choice.lowest];
    if (lowest.kind == RateSchema::kAgreement)
        return sentence(QStringLiteral("%1：最低为%2 %3（需符合原产地规则）；否则适用%4")
                            .arg(from, kindTitle(lowest), rateText(lowest), otherwise));
    // Some agreement applies but did not win, for example agreement 6% against a provisional rate
    // of 5%.
    const bool anyAgreement = std::any_of(choice.applicable.begin(), choice.applicable.end(),
                                          [&](int i) { return sheet.rates()[i].kind == RateSchema::kAgreement; });
    if (anyAgreement) return sentence(QStringLiteral("%1：协定税率不低于%2，适用%2").arg(from, otherwise));
    return sentence(QStringLiteral("%1：无适用的协定税率，适用%2").arg(from, otherwise));
}

QString sentence(const QString &text) { return text.endsWith(u'。') ? text : text + u'。'; }

} // namespace OriginRates
