#pragma once
#include "data/Statement.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CaseWriter;
class QSqlError;
class ResultEngine;
class RowStream;

// A write statement prepared on a store: its values reach the engine apart from its text.
class WriteStatement {
public:
    virtual ~WriteStatement() = default;
    // Runs it with one value for each `?`, in order; throws AppError.
    virtual void exec(const std::vector<Statements::ServerValue> &values) = 0;
};

// The engine of one open store, made by the connection that opened it and owning what works on
// it: the handle, the write transactions, the write statements, the row streams, the readers on
// other threads, the case table's writer and what a failure says to the user. One per store:
// FileEngine (the SQLite file) and ServerEngine (a PostgreSQL server). Nothing outside the data
// layer asks which one it has.
class StoreEngine {
public:
    virtual ~StoreEngine() = default;

    // Throws the failed statement's error as the user reads it; a connection found lost is
    // closed first and said to be lost.
    [[noreturn]] void fail(const QSqlError &error);
    // After a failed statement: whether the connection is gone (then it is closed, and the next
    // statement connects again). The file's never is.
    virtual bool dropIfLost() = 0;

    // The write transaction: begin() takes the program's write lock (waiting for another
    // writer as the store allows), commit() keeps what was written, rollback() drops it and
    // never throws. begin() and commit() throw AppError.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // A write statement with a `?` for each value; throws AppError.
    virtual std::unique_ptr<WriteStatement> prepare(const QString &statement) = 0;
    // One pass over a statement's rows, on its first row, holding a bounded number of them;
    // throws AppError.
    virtual RowStream stream(const Statement &statement) = 0;
    // A reader's own connection to the same database, for another thread.
    virtual std::unique_ptr<ResultEngine> reader() const = 0;
    // The case table as the update import extends it, inside a write transaction. expectedRows:
    // how many rows it may append at most.
    virtual std::unique_ptr<CaseWriter> caseWriter(int expectedRows) = 0;

protected:
    // The text of a failed statement as the user reads it.
    virtual QString describe(const QSqlError &error) const = 0;
};
