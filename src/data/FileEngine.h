#pragma once
#include "data/StoreEngine.h"

#include <QSqlDatabase>

struct sqlite3;

// The SQLite file's engine: statements through Qt's driver, the write lock as an immediate
// transaction (waited for with the busy timeout), forward-only row streams, readers on a second
// read-only connection to the file, and the case writer that keeps the name index and the code
// order.
class FileEngine : public StoreEngine {
public:
    // `readerAddress`: the address a read-only connection opens the same file by.
    FileEngine(QSqlDatabase db, QString readerAddress);

    bool dropIfLost() override { return false; }
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    std::unique_ptr<WriteStatement> prepare(const QString &statement) override;
    RowStream stream(const Statement &statement) override;
    std::unique_ptr<ResultEngine> reader() const override;
    std::unique_ptr<CaseWriter> caseWriter(int expectedRows) override;

    // The engine's handle of an open database; null when there is none.
    static sqlite3 *handleOf(const QSqlDatabase &db);

protected:
    QString describe(const QSqlError &error) const override;

private:
    [[noreturn]] void failHere();
    sqlite3 *handle();

    QSqlDatabase db_;
    QString readerAddress_;
};

// The file's case writer (CaseWriterFile.cpp).
std::unique_ptr<CaseWriter> makeFileCaseWriter(sqlite3 *db, int expectedRows);
