/*
 * Runs the SQLite file's work through a QSqlDatabase. Prepared writes and row streams go through
 * Qt's driver, while transactions are sent as raw statements on the sqlite3 handle taken from that
 * driver. Driver failures go to fail, which reads them through describe. Failures of the raw calls
 * go to failHere, which reads the handle's own error. Each begin is meant to end in commit or
 * rollback, and rollback does nothing when no transaction is open.
 */
#include "data/FileEngine.h"

#include "data/AppError.h"
#include "data/CaseWriter.h"
#include "data/RowStream.h"
#include "data/SqliteResultEngine.h"
#include "data/Transaction.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// A statement prepared once by the driver and run as often as asked.
class FileWriteStatement : public WriteStatement {
public:
    FileWriteStatement(FileEngine &engine, const QSqlDatabase &db, const QString &statement)
        : engine_(engine), prepared_(db) {
        // A failed prepare is reported from the constructor itself, through the engine's fail.
        if (!prepared_.prepare(statement)) engine_.fail(prepared_.lastError());
    }

    void exec(const std::vector<Statements::ServerValue> &values) override {
        // Values bind by position: a null value binds a Null typed as a string, and any other
        // value binds as UTF-8-decoded text.
        for (std::size_t i = 0; i < values.size(); ++i)
            prepared_.bindValue(int(i), values[i] ? QVariant(QString::fromUtf8(*values[i]))
                                                  : QVariant(QMetaType::fromType<QString>()));
        if (!prepared_.exec()) engine_.fail(prepared_.lastError());
        // finish() releases the executed statement's result so nothing stays open between runs.
        prepared_.finish();
    }

private:
    FileEngine &engine_;
    QSqlQuery prepared_;
};

} // namespace

FileEngine::FileEngine(QSqlDatabase db, QString readerAddress)
    : db_(std::move(db)), readerAddress_(std::move(readerAddress)) {}

sqlite3 *FileEngine::handleOf(const QSqlDatabase &db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // Only a driver that reports its handle under the type name "sqlite3*" yields one; any other
    // driver, or none, gives null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

sqlite3 *FileEngine::handle() {
    sqlite3 *h = handleOf(db_);
    if (!h) throw AppError(QStringLiteral("No database connection."));
    return h;
}

QString FileEngine::describe(const QSqlError &error) const {
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

void FileEngine::failHere() {
    sqlite3 *h = handle();
    // The low byte of the extended code is its primary code, so every busy or locked variant
    // matches below.
    const int code = sqlite3_extended_errcode(h) & 0xff;
    const QString reason = QString::fromUtf8(sqlite3_errmsg(h));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw AppError(Transactions::inUseMessage(reason));
    throw AppError(reason);
}

void FileEngine::begin() {
    // "begin immediate" takes the write lock at once, so waiting for another writer happens here
    // rather than at the first write.
    if (sqlite3_exec(handle(), "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) failHere();
}

void FileEngine::commit() {
    // A commit that fails while readers finish keeps the transaction open: the rollback that
    // follows leaves the tables as they were.
    if (sqlite3_exec(handle(), "commit", nullptr, nullptr, nullptr) != SQLITE_OK) failHere();
}

void FileEngine::rollback() noexcept {
    sqlite3 *h = handleOf(db_);
    // Runs only when a transaction is open (autocommit off); its result is ignored so the method
    // can stay noexcept.
    if (h && !sqlite3_get_autocommit(h)) sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
}

std::unique_ptr<WriteStatement> FileEngine::prepare(const QString &statement) {
    return std::make_unique<FileWriteStatement>(*this, db_, statement);
}

RowStream FileEngine::stream(const Statement &statement) {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!Statements::prepare(query, statement) || !query.exec()) fail(query.lastError());
    // Stepping to the first row here makes an error raised by the first step throw now, not while
    // rows are read; the stream starts on that row, or past the end when there is none.
    query.next();
    if (query.lastError().isValid()) fail(query.lastError());
    return RowStream(std::move(query));
}

std::unique_ptr<ResultEngine> FileEngine::reader() const {
    // Each call builds a new reader on the stored address.
    return std::make_unique<SqliteResultEngine>(readerAddress_);
}

std::unique_ptr<CaseWriter> FileEngine::caseWriter(int expectedRows) {
    // handle() throws when the database is closed, so no writer is made without one.
    return makeFileCaseWriter(handle(), expectedRows);
}
