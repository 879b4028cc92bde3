/*
 * Rebuilds the history-evidence table from every case and ruling. rebuild() opens a savepoint,
 * creates the table when the schema lists it, empties it, then reads distinct (name, code) pairs
 * with their repeat counts from case_hs and hs_classify into a Counts. Counts keys by name and
 * 8-digit code; all() expands each name into folded terms once and sums per term and code before
 * FileEvidence::append writes the rows. Any SQLite failure throws AppError with the connection's
 * message.
 */
#include "suggest/SuggestEvidence.h"

#include "data/AppError.h"
#include "data/FileEvidence.h"
#include "data/Schema.h"
#include "suggest/SuggestText.h"

#include <sqlite3.h>

namespace SuggestEvidence {

namespace {

[[noreturn]] void fail(sqlite3 *db) { throw AppError(QString::fromUtf8(sqlite3_errmsg(db))); }

void exec(sqlite3 *db, const QString &sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db);
}

// Every row of a (name, code) select, counted by distinct pair.
QHash<QPair<QString, QString>, qint64> distinctNames(sqlite3 *db, const char *sql) {
    QHash<QPair<QString, QString>, qint64> out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto text = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                     sqlite3_column_bytes(stmt, c));
        };
        // Codes are cut to kCodeChars before counting, so stored codes that share their first
        // sixteen characters merge into one pair.
        ++out[{text(0), text(1).left(kCodeChars)}];
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) fail(db);
    return out;
}

} // namespace

void Counts::add(const QString &name, const QString &storedCode, qint64 cases, qint64 rulings) {
    const QString code = storedCode.left(kCodeChars);
    if (code.size() < kCodeChars) return; // shorter than eight digits: no subheading to speak for
    Count &c = names_[name + u'\t' + code];
    c.cases += cases;
    c.rulings += rulings;
    // Any new count makes the cached term totals stale, so all() recomputes them on its next call.
    counted_ = false;
}

const QHash<QString, Count> &Counts::all() const {
    if (counted_) return terms_;
    terms_.clear();
    for (auto it = names_.begin(); it != names_.end(); ++it) {
        const qsizetype tab = it.key().lastIndexOf(u'\t');
        // mid(tab) keeps the tab itself, so term + code yields "term\tcode" (e.g. "\t" + code for
        // the empty term).
        const QString code = it.key().mid(tab);
        const auto bump = [&](const QString &term) {
            Count &c = terms_[term + code];
            c.cases += it->cases;
            c.rulings += it->rulings;
        };
        // The empty term gathers every name's counts, giving each code's total.
        bump(QString());
        for (const QString &t : SuggestText::evidenceTerms(SuggestText::fold(it.key().left(tab)))) bump(t);
    }
    counted_ = true;
    return terms_;
}

void Counts::addCase(const QString &name, const QString &storedCode, qint64 times) { add(name, storedCode, times, 0); }

void Counts::addRuling(const QString &name, const QString &storedCode, qint64 times) {
    add(name, storedCode, 0, times);
}

void rebuild(sqlite3 *db) {
    // One transaction (or a part of the caller's): not a commit per row.
    exec(db, QStringLiteral("savepoint suggest_evidence"));
    for (const Schema::Table &t : Schema::tables())
        if (t.name == QLatin1String(kTable))
            for (const QString &s : Schema::createStatements({t})) exec(db, s);
    // Rows already present are removed so the rebuilt sums replace, not add to, earlier imports'
    // rows.
    exec(db, QStringLiteral("delete from %1").arg(QLatin1String(kTable)));
    Counts counts;
    const auto cases = distinctNames(db, "select name, code from case_hs where name is not null and code is not null");
    for (auto it = cases.begin(); it != cases.end(); ++it) counts.addCase(it.key().first, it.key().second, *it);
    const auto rulings =
        distinctNames(db, "select g_name, code_t from hs_classify where g_name is not null and code_t is not null");
    for (auto it = rulings.begin(); it != rulings.end(); ++it) counts.addRuling(it.key().first, it.key().second, *it);
    FileEvidence::append(db, counts.all());
    // Releasing commits the work, or folds it into the caller's transaction when one is open.
    exec(db, QStringLiteral("release suggest_evidence"));
}

} // namespace SuggestEvidence
