/*
 * Reads two lookup databases into maps of tariff lines keyed by plain code, then reports what
 * differs between them. readEdition takes each line's name, units, conditions and elements from
 * official_hs. It takes the line's rates from the numeric columns or, when the file has a
 * tariff_rate table, from the published texts there. diffEditions walks the union of both
 * editions' codes in sorted order and emits one EditionChange per difference. formatChanges
 * renders that list as Chinese text with totals, as CSV, or as JSON lines, while readCodeList and
 * diffFormat turn user input into the code filter and the format.
 */
#include "dbbuilder/EditionDiff.h"

#include "data/AppError.h"
#include "data/CodeCodec.h"
#include "data/Statement.h"
#include "dbbuilder/ReadOnlyFile.h"
#include "export/Csv.h"
#include "export/JsonLine.h"
#include "rates/OriginRates.h"
#include "search/SearchStatements.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// Surrounding whitespace is trimmed, so a padded cell compares equal to an unpadded one in the
// diff.
QString text(sqlite3_stmt *s, int i) {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i))).trimmed();
}

// A SQL NULL gives an empty string, which readEdition treats as no rate. Otherwise the number gets
// up to 15 significant digits and a percent sign, so 8.0 becomes "8%" and 12.5 becomes "12.5%".
QString percent(sqlite3_stmt *s, int i) {
    if (sqlite3_column_type(s, i) == SQLITE_NULL) return {};
    return QString::number(sqlite3_column_double(s, i), 'g', 15) + u'%';
}

// Codes from both official_hs and tariff_rate go through this, so rows of the two tables meet on
// the same key.
QString plain(sqlite3_stmt *s, int i) { return QString::fromLatin1(UnscrambleCode(text(s, i).toLatin1())); }

// An empty filter keeps every code. Otherwise the code must start with one entry, so "0201" keeps
// 0201300090 and an 8-digit entry keeps all its 10-digit lines.
bool listed(const QString &code, const QStringList &codes) {
    if (codes.isEmpty()) return true;
    return std::any_of(codes.begin(), codes.end(), [&](const QString &c) { return code.startsWith(c); });
}

} // namespace

Edition readEdition(const QString &path) {
    ReadOnlyFile db(path);
    Edition edition;
    db.each(QStringLiteral("select hs_code, name, unit1, unit2, lice, spec, low_rate, high_rate, tax_rate, reg_rate "
                           "from official_hs order by id"),
            [&](sqlite3_stmt *s) {
                const QString code = plain(s, 0);
                // Rows come in id order, so of two rows with one code, the lower id fills the
                // line. Later rows with that code are dropped whole, rates included.
                if (edition.contains(code)) return; // a repeated code: its first line counts
                EditionLine &line = edition[code];
                // Values follow EditionLine's field order, so lice becomes conditions and spec
                // becomes elements; rates start empty and are filled below.
                line = {text(s, 1), text(s, 2), text(s, 3), text(s, 4), text(s, 5), {}};
                // A NULL numeric column adds no key, so a rate that is present in only one edition
                // shows as a change from or to empty.
                const QList<std::pair<const char *, int>> numeric = {
                    {"mfn", 6}, {"general", 7}, {"vat", 8}, {"export_rebate", 9}};
                for (const auto &[key, column] : numeric)
                    if (const QString p = percent(s, column); !p.isEmpty()) line.rates[QLatin1String(key)] = p;
            });
    // Without tariff_rate, the numeric columns are the whole rate picture.
    if (!db.hasTable("tariff_rate")) return edition;
    // The published texts replace what the numeric columns say of MFN and general rates.
    for (EditionLine &line : edition) {
        line.rates.remove(QStringLiteral("mfn"));
        line.rates.remove(QStringLiteral("general"));
    }
    // Keys are the kind alone, or the kind, a space and the partner. A later row with the same key
    // overwrites an earlier one, and a row keyed "vat" or "export_rebate" replaces the numeric
    // value kept above.
    db.each(QStringLiteral("select code, kind, partner, rate_text from tariff_rate"), [&](sqlite3_stmt *s) {
        const auto line = edition.find(plain(s, 0));
        // Published rates for codes that official_hs lacks are dropped and never show as changes.
        if (line == edition.end()) return;
        const QString partner = text(s, 2);
        line->rates[partner.isEmpty() ? text(s, 1) : text(s, 1) + u' ' + partner] = text(s, 3);
    });
    return edition;
}

QList<EditionChange> diffEditions(const Edition &before, const Edition &after, const QStringList &codes) {
    QList<EditionChange> changes;
    auto add = [&](const QString &code, const char *change, const QString &field, const QString &was,
                   const QString &now) {
        changes.append({code, QLatin1String(change), field, was, now});
    };
    // Each QMap's keys are sorted, but the joined list needs a sort and deduplication to give each
    // code once in string order, e.g. "0201" before "02013000".
    QStringList all = before.keys() + after.keys();
    all.sort();
    all.removeDuplicates();
    for (const QString &code : all) {
        if (!listed(code, codes)) continue;
        // Every code came from one of the two maps, so when one lookup fails the other succeeds.
        const auto was = before.find(code), now = after.find(code);
        if (was == before.end()) {
            add(code, "added", {}, {}, now->name);
            continue;
        }
        if (now == after.end()) {
            add(code, "removed", {}, was->name, {});
            continue;
        }
        if (was->name != now->name) add(code, "renamed", {}, was->name, now->name);
        // value() gives an empty string for a missing key, so a rate that only one side has
        // reports as from or to empty.
        QStringList keys = was->rates.keys() + now->rates.keys();
        keys.sort();
        keys.removeDuplicates();
        for (const QString &k : keys)
            if (was->rates.value(k) != now->rates.value(k))
                add(code, "rate", k, was->rates.value(k), now->rates.value(k));
        // For each code, changes come in this order: renamed, then rates in key order, then unit1,
        // unit2, conditions and elements. CSV and JSON output keep that order.
        if (was->unit1 != now->unit1) add(code, "unit", QStringLiteral("unit1"), was->unit1, now->unit1);
        if (was->unit2 != now->unit2) add(code, "unit", QStringLiteral("unit2"), was->unit2, now->unit2);
        if (was->conditions != now->conditions) add(code, "conditions", {}, was->conditions, now->conditions);
        if (was->elements != now->elements) add(code, "elements", {}, was->elements, now->elements);
    }
    return changes;
}

DiffFormat diffFormat(const QString &name) {
    if (name == QLatin1String("text")) return DiffFormat::Text;
    if (name == QLatin1String("csv")) return DiffFormat::Csv;
    if (name == QLatin1String("json")) return DiffFormat::Json;
    // Names match exactly and case-sensitively; main turns this error into a usage error.
    throw AppError(QStringLiteral("未知的格式 %1（可用 text、csv 或 json）").arg(name));
}

namespace {

// An empty before or after gets a placeholder, so the text report never ends a line on a bare
// arrow.
QString shown(const QString &v) { return v.isEmpty() ? QStringLiteral("（无）") : v; }

// How the text report names each kind of change, in the order its totals are given.
const QList<std::pair<QString, QString>> &changeWords() {
    // Keys must equal the change strings diffEditions writes; a change kind absent here is left
    // out of the totals.
    static const QList<std::pair<QString, QString>> words = {
        {QStringLiteral("added"), QStringLiteral("新增")},
        {QStringLiteral("removed"), QStringLiteral("删除")},
        {QStringLiteral("renamed"), QStringLiteral("名称")},
        {QStringLiteral("rate"), QStringLiteral("税率")},
        {QStringLiteral("unit"), QStringLiteral("计量单位")},
        {QStringLiteral("conditions"), QStringLiteral("监管条件")},
        {QStringLiteral("elements"), QStringLiteral("申报要素")},
    };
    return words;
}

QString changeWord(const QString &change) {
    for (const auto &[key, word] : changeWords())
        if (key == change) return word;
    // An unknown change name is shown as it is.
    return change;
}

// How the text report names a changed rate or unit: the rates window's names for the published
// kinds ("协定税率（韩国）"), and the tariff's names for the others.
QString fieldWord(const QString &field) {
    static const QHash<QString, QString> others = {
        {QStringLiteral("unit1"), QStringLiteral("第一计量单位")},
        {QStringLiteral("unit2"), QStringLiteral("第二计量单位")},
    };
    // For "agreement 韩国" the kind is "agreement" and the partner is "韩国"; for "mfn", which has no
    // space, the partner is empty.
    if (const auto word = others.constFind(field); word != others.cend()) return *word;
    // A rate's key is its kind, then the agreement's partner after a space.
    return OriginRates::kindTitle({field.section(u' ', 0, 0), field.section(u' ', 1), {}, {}});
}

QString textLine(const EditionChange &c) {
    // Additions and removals have no field and show only the name from their own side.
    if (c.change == QLatin1String("added")) return QStringLiteral("%1 新增：%2").arg(c.code, c.after);
    if (c.change == QLatin1String("removed")) return QStringLiteral("%1 删除：%2").arg(c.code, c.before);
    const QString what = c.field.isEmpty() ? changeWord(c.change) : fieldWord(c.field);
    return QStringLiteral("%1 %2：%3 -> %4").arg(c.code, what, shown(c.before), shown(c.after));
}

} // namespace

QString formatChanges(const QList<EditionChange> &changes, DiffFormat format) {
    QString out;
    switch (format) {
    case DiffFormat::Text: {
        // Totals follow changeWords' order, not the map's, and kinds with no changes are skipped:
        // one addition and two rate changes give "新增 1 处，税率 2 处".
        QMap<QString, int> counts;
        for (const EditionChange &c : changes) {
            out += textLine(c) + u'\n';
            ++counts[c.change];
        }
        QStringList totals;
        for (const auto &[key, word] : changeWords())
            if (counts.value(key)) totals << QStringLiteral("%1 %2 处").arg(word).arg(counts.value(key));
        // An empty list still prints the no-change line, so the text report is never empty.
        out += changes.isEmpty() ? QStringLiteral("无变化\n") : totals.join(QStringLiteral("，")) + u'\n';
        break;
    }
    case DiffFormat::Csv:
        // The header is written even when there are no changes, and every cell goes through
        // Csv::field.
        out = QStringLiteral("code,change,field,old,new\n");
        for (const EditionChange &c : changes)
            out += QStringList{Csv::field(c.code), Csv::field(c.change), Csv::field(c.field), Csv::field(c.before),
                               Csv::field(c.after)}
                       .join(u',') +
                   u'\n';
        break;
    case DiffFormat::Json:
        // No header here: each change appends JsonLine::object's text, with keys in the order
        // given.
        for (const EditionChange &c : changes)
            out += JsonLine::object({"code", "change", "field", "old", "new"},
                                    {c.code, c.change, c.field, c.before, c.after});
        break;
    }
    return out;
}

QStringList readCodeList(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("%1：无法读取：%2").arg(path, f.errorString()));
    // After normalising, an entry must consist of 1 to 10 ASCII digits.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    QStringList codes;
    // Every line is counted, blank and comment lines too, so the error names the file's own line
    // number.
    int lineNo = 0;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        ++lineNo;
        // trimmed() also removes the '\r' that CRLF files leave, since the split is on '\n' only.
        const QString entry = raw.section(u'#', 0, 0).trimmed();
        // Codes as copied from documents: dotted, spaced or in full-width digits.
        const QString code = SearchStatements::codeAsTyped(entry);
        // An entry that comes back empty is skipped, so blank and comment-only lines add nothing.
        if (code.isEmpty()) continue;
        if (!digits.match(code).hasMatch())
            throw AppError(QStringLiteral("%1:%2: “%3”不是商品编码").arg(path, QString::number(lineNo), entry));
        // Duplicates are kept; listed() gives the same answer with or without them.
        codes << code;
    }
    return codes;
}
