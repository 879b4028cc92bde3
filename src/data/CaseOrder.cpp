/*
 * Keeps the case table stored in code order and records how far that order holds. cluster rewrites
 * the table sorted by code and sets the order table's single clustered_to value to the highest
 * rowid. It also empties the runs table and installs triggers that lower that end when deletes or
 * updates break the order. extend records a newly appended sorted run in the runs table when the
 * run starts right after the end.
 */
#include "data/CaseOrder.h"

#include "data/AppError.h"
#include "data/FileFaults.h"
#include "data/Schema.h"
#include "data/SearchIndex.h"
#include "data/Statement.h"

#include <QStringList>
#include <sqlite3.h>

namespace CaseOrder {

namespace {
const QString kTable = QStringLiteral("case_hs");
const QString kSorting = QStringLiteral("case_hs_sorting");

// The engine's own error text is preferred and freed before the throw.
void exec(sqlite3 *db, const QString &sql) {
    char *error = nullptr;
    if (const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error); rc != SQLITE_OK) {
        const QString message = FileFaults::describe(rc, QString::fromUtf8(error ? error : sqlite3_errmsg(db)));
        sqlite3_free(error);
        throw AppError(message);
    }
}

// Returns the first column of every row; statements without rows give an empty list. The statement
// is finalized on every path, before any throw.
QStringList column(sqlite3 *db, const Statement &sql) {
    QStringList values;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.text.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK ||
        Statements::bind(stmt, sql.values) != SQLITE_OK) {
        const QString message = FileFaults::describe(db);
        sqlite3_finalize(stmt);
        throw AppError(message);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw AppError(FileFaults::describe(db));
    return values;
}

// The guards that lower the record when the order no longer holds up to it.
QStringList guards() {
    // Worked example of the update guard: with clustered_to 100, changing row 40's code sets it to
    // min(100, 39, 39) = 39.
    const QString order = orderTable(kTable);
    const QString to = QStringLiteral("(select clustered_to from %1)").arg(order);
    return {
        // Deleting the highest rows would let the next inserts take their rowids again: the end
        // moves down to the highest row left.
        QStringLiteral("create trigger %1_delete after delete on %2 when coalesce((select max(rowid) from %2), 0) "
                       "< %3 begin update %1 set clustered_to = coalesce((select max(rowid) from %2), 0); end")
            .arg(order, kTable, to),
        QStringLiteral("create trigger %1_update after update on %2 when (old.rowid <= %3 or new.rowid <= %3) "
                       "and (new.rowid is not old.rowid or new.code is not old.code) begin update %1 set "
                       "clustered_to = min(clustered_to, old.rowid - 1, new.rowid - 1); end")
            .arg(order, kTable, to),
    };
}

// Each run's first rowid is its key, so one rowid is recorded at most once.
void createRuns(sqlite3 *db) {
    exec(db, QStringLiteral("create table if not exists %1 (first_rowid integer primary key)").arg(runsTable(kTable)));
}
} // namespace

// Only ASCII letters are lowered: "AB12" becomes "ab12", and other bytes are kept as they are.
QByteArray folded(QByteArrayView code) {
    QByteArray out = code.toByteArray();
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

QString orderTable(const QString &table) { return table + QStringLiteral("_order"); }

QString runsTable(const QString &table) { return table + QStringLiteral("_runs"); }

// Example: with clustered_to 500 and new rows 501..600, 501 joins the runs and the end becomes
// 600. With any other end, nothing is recorded.
void extend(sqlite3 *db, qint64 first, qint64 last) {
    if (first > last) return;
    const QString order = orderTable(kTable);
    if (column(db, Statement("select 1 from sqlite_master where type='table' and name=?", {order})).isEmpty()) return;
    const QStringList end = column(db, Statement(QStringLiteral("select clustered_to from %1").arg(order)));
    if (end.size() != 1 || end.first().toLongLong() != first - 1) return;
    createRuns(db);
    const QString runs = runsTable(kTable);
    // Entries left above an end the guards lowered are stale.
    column(db, Statement(QStringLiteral("delete from %1 where first_rowid >= ?").arg(runs), {first}));
    column(db, Statement(QStringLiteral("insert into %1 values (?)").arg(runs), {first}));
    column(db, Statement(QStringLiteral("update %1 set clustered_to = ?").arg(order), {last}));
}

// Everything runs under one savepoint, so any failure leaves the file as it was.
void cluster(sqlite3 *db) {
    const QString order = orderTable(kTable);
    exec(db, QStringLiteral("savepoint cluster_cases"));
    try {
        // Thrown inside the try, so the savepoint is still undone.
        if (column(db, Statement("select 1 from sqlite_master where type='table' and name=?", {kTable})).isEmpty())
            throw AppError(QStringLiteral("no table %1").arg(kTable));
        // Its indexes first, then its triggers; the guards are made anew below.
        const QStringList dependents =
            column(db, Statement("select sql from sqlite_master where tbl_name=? and type in ('index','trigger') and "
                                 "sql is not null and name not like ? order by type='trigger'",
                                 {kTable, order + u'%'}));
        // The same columns under another name, from the schema's description.
        for (Schema::Table t : Schema::tables())
            if (t.name == kTable) {
                // Index names are database-wide. The copy gets none, and the saved index
                // statements recreate them after the rename.
                t.name = kSorting;
                t.indexes.clear();
                exec(db, Schema::createStatements({t}).first());
            }
        // Equal codes keep their former order: the one a plain "order by code" gives them.
        exec(db, QStringLiteral("insert into %1 select * from %2 order by code, rowid").arg(kSorting, kTable));
        // Dropping the table also removes its indexes and triggers; the statements saved above
        // restore them.
        exec(db, QStringLiteral("drop table %1").arg(kTable));
        exec(db, QStringLiteral("alter table %1 rename to %2").arg(kSorting, kTable));
        for (const QString &s : dependents) exec(db, s);
        // The search index table, when present, is rebuilt from the reordered rows.
        const QString index = SearchIndex::indexTable(kTable);
        if (!column(db, Statement("select name from sqlite_master where name=?", {index})).isEmpty())
            exec(db, QStringLiteral("insert into %1(%1) values ('rebuild')").arg(index));
        exec(db, QStringLiteral("create table if not exists %1 (clustered_to integer)").arg(order));
        exec(db, QStringLiteral("delete from %1").arg(order));
        // The whole table is now in code order; an empty table gives an end of 0.
        exec(db, QStringLiteral("insert into %1 select coalesce(max(rowid), 0) from %2").arg(order, kTable));
        createRuns(db);
        // Earlier runs lie inside the new end, so none still applies.
        exec(db, QStringLiteral("delete from %1").arg(runsTable(kTable)));
        for (const QString &s : guards()) exec(db, s);
        exec(db, QStringLiteral("release cluster_cases"));
    } catch (...) {
        // Errors from undoing are ignored, so the original exception is what propagates.
        sqlite3_exec(db, "rollback to cluster_cases; release cluster_cases", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace CaseOrder
