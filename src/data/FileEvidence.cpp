/*
 * Adds description-search evidence counts to a table in the SQLite file, only when the file has
 * that table. append skips empty counts and files without the table. write sorts the counts by key
 * and inserts them through one reused statement. Each key holds a term and a code separated by a
 * tab, and the two are bound as separate columns.
 */
#include "data/FileEvidence.h"

#include "data/AppError.h"

#include <QList>
#include <algorithm>
#include <sqlite3.h>

namespace FileEvidence {

namespace {

[[noreturn]] void fail(sqlite3 *db) { throw AppError(QString::fromUtf8(sqlite3_errmsg(db))); }

constexpr char kTable[] = "suggest_evidence";

bool hasTable(sqlite3 *db) {
    sqlite3_stmt *stmt = nullptr;
    // The table name is bound to ?1 and matched against sqlite_master's table entries.
    if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where type = 'table' and name = ?1", -1, &stmt, nullptr) !=
        SQLITE_OK)
        fail(db);
    sqlite3_bind_text(stmt, 1, kTable, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    // Any step result other than a row, including an error, counts as no table.
    sqlite3_finalize(stmt);
    return found;
}

// Appends the counts with one prepared statement, its values bound.
void write(sqlite3 *db, const EvidenceCounts &counts) {
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("insert into %1 (term, code, cases, rulings) values (?1, ?2, ?3, ?4)")
                               .arg(QLatin1String(kTable))
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) fail(db);
    // In the key's order: the index's pages are then visited once each, not at random.
    QList<std::pair<QByteArray, EvidenceCount>> rows;
    rows.reserve(counts.size());
    // Keys are converted to UTF-8 once, so the sort below compares bytes.
    for (auto it = counts.begin(); it != counts.end(); ++it) rows.append({it.key().toUtf8(), *it});
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[key, count] : rows) {
        // The key splits at its first tab: "steel\t7208" binds "steel" as the term and "7208" as
        // the code.
        const qsizetype tab = key.indexOf('\t');
        // The bytes live in rows for the whole loop, so SQLITE_STATIC binds them without a copy.
        sqlite3_bind_text(stmt, 1, key.constData(), int(tab), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, key.constData() + tab + 1, int(key.size() - tab - 1), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, count.cases);
        sqlite3_bind_int64(stmt, 4, count.rulings);
        const int rc = sqlite3_step(stmt);
        // The reset lets the statement run again on the next row; on failure the statement is
        // finalized first, since fail never returns.
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            fail(db);
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace

void append(sqlite3 *db, const EvidenceCounts &counts) {
    if (!counts.isEmpty() && hasTable(db)) write(db, counts);
}

} // namespace FileEvidence
