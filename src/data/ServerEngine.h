#pragma once
#include "data/StoreEngine.h"

#include <QSqlDatabase>
#include <functional>

struct pg_conn;

// A PostgreSQL server's engine: statements with their values as parameters of the client
// library, the program's one write lock as a transaction-level advisory lock (waited for at most
// the configuration's lock_timeout), row streams through cursors a batch at a time, readers on
// connections of their own, and the case writer that sends a thousand rows to a statement.
class ServerEngine : public StoreEngine {
public:
    // `close`: closes the connection the engine works on, once it is found lost.
    ServerEngine(QSqlDatabase db, int lockTimeout, std::function<void()> close);

    bool dropIfLost() override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    std::unique_ptr<WriteStatement> prepare(const QString &statement) override;
    RowStream stream(const Statement &statement) override;
    std::unique_ptr<ResultEngine> reader() const override;
    std::unique_ptr<CaseWriter> caseWriter(int expectedRows) override;

    // The client library's connection; throws AppError when there is none.
    pg_conn *handle() const;
    const QSqlDatabase &database() const { return db_; }

protected:
    QString describe(const QSqlError &error) const override;

private:
    QSqlDatabase db_;
    int lockTimeout_;
    std::function<void()> close_;
};

// The server's case writer (CaseWriterServer.cpp).
std::unique_ptr<CaseWriter> makeServerCaseWriter(ServerEngine &engine);
