#include "data/ServerEngine.h"

#include "data/AppError.h"
#include "data/CaseWriter.h"
#include "data/RowStream.h"
#include "data/ServerFaults.h"
#include "data/ServerResultEngine.h"
#include "data/Transaction.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {

// The key of the program's write lock on a server: any number, the same on every desk.
constexpr qint64 kWriteLock = 0x7a656e64;

// A failed run as the server's driver reports one: the server's text, and its SQLSTATE as the
// native code.
QSqlError serverError(PGconn *connection, const PGresult *result) {
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message) message = PQerrorMessage(connection);
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QStringLiteral("QPSQL: Unable to execute statement"), QString::fromUtf8(message),
                     QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
}

// Each run sends the text with its values as parameters of the client library (the server's
// driver would write them into the text as literals, quoted for the session's string setting as
// it was at connecting).
class ServerWriteStatement : public WriteStatement {
public:
    ServerWriteStatement(ServerEngine &engine, const QString &statement)
        : engine_(engine), text_(Statements::numbered(statement)) {}

    void exec(const std::vector<Statements::ServerValue> &values) override {
        PGconn *server = engine_.handle();
        PGresult *result = Statements::execOnServer(server, text_, values);
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            PQclear(result);
            return;
        }
        const QSqlError error = serverError(server, result);
        PQclear(result);
        engine_.fail(error);
    }

private:
    ServerEngine &engine_;
    QByteArray text_;
};

} // namespace

ServerEngine::ServerEngine(QSqlDatabase db, int lockTimeout, std::function<void()> close)
    : db_(std::move(db)), lockTimeout_(lockTimeout), close_(std::move(close)) {}

PGconn *ServerEngine::handle() const {
    const QVariant handle = db_.driver() ? db_.driver()->handle() : QVariant();
    // The driver's handle is named by the struct PGconn stands for.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw AppError(QStringLiteral("No database connection."));
    return *static_cast<PGconn *const *>(handle.data());
}

QString ServerEngine::describe(const QSqlError &error) const { return ServerFaults::describe(error); }

bool ServerEngine::dropIfLost() {
    // The driver may already have marked a broken connection closed; otherwise it is asked. A
    // transaction that a failed statement aborted refuses the question, on a live connection.
    if (db_.isOpen()) {
        QSqlQuery probe(db_);
        if (probe.exec(QStringLiteral("select 1"))) return false;
        if (probe.lastError().nativeErrorCode() == QLatin1String("25P02")) return false;
    }
    close_();
    return true;
}

void ServerEngine::begin() {
    QSqlQuery q(db_);
    bool open = false;
    if (q.exec(QStringLiteral("begin"))) {
        open = true;
        if (Statements::prepare(q, Statement("select set_config('lock_timeout', ?, true)",
                                             {QStringLiteral("%1s").arg(lockTimeout_)})) &&
            q.exec() && Statements::prepare(q, Statement("select pg_advisory_xact_lock(?)", {kWriteLock})) && q.exec())
            return;
    }
    const QSqlError error = q.lastError();
    // The server's code for a lock not had in time, whatever language its messages are in.
    const bool waitedOut = error.nativeErrorCode() == QLatin1String("55P03");
    if (open) q.exec(QStringLiteral("rollback"));
    if (waitedOut) throw AppError(Transactions::serverBusyMessage(lockTimeout_));
    fail(error);
}

void ServerEngine::commit() {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("commit"))) throw AppError(ServerFaults::describe(q.lastError()));
}

void ServerEngine::rollback() noexcept {
    if (db_.isOpen()) QSqlQuery(db_).exec(QStringLiteral("rollback"));
}

std::unique_ptr<WriteStatement> ServerEngine::prepare(const QString &statement) {
    return std::make_unique<ServerWriteStatement>(*this, statement);
}

RowStream ServerEngine::stream(const Statement &statement) { return RowStream(db_, statement); }

std::unique_ptr<ResultEngine> ServerEngine::reader() const { return std::make_unique<ServerResultEngine>(db_); }

std::unique_ptr<CaseWriter> ServerEngine::caseWriter(int) { return makeServerCaseWriter(*this); }
