/*
 * Runs prepared write statements through the connection's engine and escapes texts for server
 * array literals.
 */
#include "data/BoundStatement.h"

#include "data/Connection.h"
#include "data/StoreEngine.h"

QByteArray BoundStatement::numbered(const QString &statement) { return Statements::numbered(statement); }

void BoundStatement::appendArrayElement(QByteArray &array, const QByteArray &utf8) {
    if (!array.isEmpty()) array += ',';
    array += '"';
    for (const char c : utf8) {
        // Example: a"b becomes "a\"b"; every other byte passes unchanged.
        if (c == '"' || c == '\\') array += '\\';
        array += c;
    }
    array += '"';
}

// engine_ is declared before statement_, so it exists when prepare is called on it.
BoundStatement::BoundStatement(Connection &connection, const QString &statement)
    : engine_(connection.engine()), statement_(engine_->prepare(statement)) {}

BoundStatement::~BoundStatement() = default;

void BoundStatement::exec(const std::vector<Value> &values) { statement_->exec(values); }
