/*
 * Runs one statement, or the rows of a result source, on a Connection and hands its rows out by
 * field name. setSql and setSource choose what runs, and each one clears the other. open loads the
 * result into a QSqlQueryModel that eof, next and value walk. stream instead returns a RowStream
 * from the connection's engine. Before either gives rows, the declared fields are checked against
 * the result's columns by name, and also by kind when the SQLite statement handle can be reached.
 * A failure closes the query and throws AppError, and every entry point needs a connection set
 * first.
 */
#include "data/Query.h"

#include "data/AppError.h"
#include "data/Connection.h"
#include "data/Store.h"
#include "data/StoreEngine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

// The kind names used in type-mismatch messages; a value outside the switch gives an empty string.
QString fieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::WideText:
        return QStringLiteral("WideString");
    case FieldKind::Memo:
        return QStringLiteral("Memo");
    case FieldKind::Text:
        return QStringLiteral("String");
    case FieldKind::Integer:
        return QStringLiteral("Integer");
    case FieldKind::Float:
        return QStringLiteral("Float");
    case FieldKind::DateTime:
        return QStringLiteral("DateTime");
    }
    return {};
}

namespace {

// The kind of a result column: from the declared type of the table column it comes from, or,
// for an expression, from the storage class of its first value. Empty optional: unknown.
std::optional<FieldKind> columnKind(sqlite3_stmt *stmt, int column) {
    // A declared type exists only for a column taken straight from a table; expression columns
    // fall through to the storage class of the current row. The tests run in order on the
    // uppercased type: "varchar(50)" contains CHAR and is WideText, "datetime" matches only DATE
    // or TIME and is DateTime, and "memo" is Memo.
    if (const char *decl = sqlite3_column_decltype(stmt, column)) {
        const QByteArray t = QByteArray(decl).toUpper();
        if (t.startsWith("MEMO") || t.startsWith("LONGTEXT")) return FieldKind::Memo;
        if (t.contains("CHAR") || t.startsWith("TEXT")) return FieldKind::WideText;
        if (t.contains("INT") || t == "COUNTER") return FieldKind::Integer;
        if (t.contains("DOUBLE") || t.contains("FLOAT") || t.contains("REAL") || t.contains("NUMERIC") ||
            t.contains("CURRENCY"))
            return FieldKind::Float;
        if (t.contains("DATE") || t.contains("TIME")) return FieldKind::DateTime;
        return std::nullopt;
    }
    // NULL and BLOB values give no kind, so checkDeclaredFields lets such a column pass.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return FieldKind::Integer;
    case SQLITE_FLOAT:
        return FieldKind::Float;
    case SQLITE_TEXT:
        return FieldKind::WideText;
    default:
        return std::nullopt;
    }
}

// Text and WideText stand for each other, and a declared Float also accepts an Integer column.
// Memo, Integer and DateTime must match exactly, so a field declared Memo over a varchar column
// fails.
bool kindsMatch(FieldKind declared, FieldKind actual) {
    auto textual = [](FieldKind k) { return k == FieldKind::WideText || k == FieldKind::Text; };
    if (textual(declared)) return textual(actual);
    if (declared == FieldKind::Float) return actual == FieldKind::Float || actual == FieldKind::Integer;
    return declared == actual;
}

// Int and LongLong are both reported as "Int64"; any other type is named by Qt's type name.
QString variantTypeName(const QVariant &v) {
    if (v.isNull()) return QStringLiteral("Null");
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return QStringLiteral("String");
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("Int64");
    case QMetaType::Double:
        return QStringLiteral("Double");
    default:
        return QString::fromLatin1(v.typeName());
    }
}

} // namespace

Query::Query(const QString &name) : name_(name), model_(std::make_unique<QSqlQueryModel>()) {}

Query::~Query() = default;

// Clears the model only when it is open or still holds rows or columns; cut_ and the row position
// reset in every case.
void Query::close() {
    cut_ = false;
    if (open_ || model_->rowCount() > 0 || model_->columnCount() > 0) model_->clear();
    open_ = false;
    row_ = 0;
}

void Query::setSql(Statement statement) {
    close();
    sql_ = std::move(statement);
    source_.reset();
}

void Query::setSource(std::shared_ptr<const ResultSource> source) {
    close();
    sql_ = {};
    source_ = std::move(source);
}

// Closes first, so nothing half-loaded stays after the throw. The connection hears of the error
// when one is set, and the message prefers the database's own text over Qt's general text.
void Query::fail(const QSqlError &error) {
    close();
    if (connection_) connection_->fail(error);
    throw AppError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

// executed_ always records the whole statement, even when only a head of it is prepared.
QSqlQuery Query::run(bool forwardOnly) {
    close();
    if (!connection_) throw AppError(QStringLiteral("%1: Missing Connection or ConnectionString").arg(name_));
    connection_->ensureOpen();
    executed_ = source_ ? source_->rows() : sql_;
    // A driver that brings a whole result into memory before its first row: a result held for a
    // grid brings its first rows, and one more to tell whether there are more, which the grid
    // reads on another connection (its executed statement stays the whole one).
    cut_ = false;
    // Only a scrollable run of a result source asks for the head, and only when headOnly_ is set
    // and the store reads whole results.
    const bool head = headOnly_ && !forwardOnly && source_ && connection_->store()->bringsWholeResult();
    QSqlQuery query(connection_->database());
    query.setForwardOnly(forwardOnly);
    if (!Statements::prepare(query, head ? source_->rows(kHeadRows + 1) : executed_) || !query.exec())
        fail(query.lastError());
    // Known before the grid hears of the result (the driver tells the size of a whole result).
    cut_ = head && query.size() > kHeadRows;
    return query;
}

void Query::open() {
    QSqlQuery query = run();
    // Rejects statements that return no rows, such as an update, before the model is given them.
    if (!query.isSelect()) throw AppError(QStringLiteral("%1: CommandText does not return a result set").arg(name_));
    query.next(); // step once so expression columns know their storage class
    checkDeclaredFields(query);
    // The single step moved the cursor, so it is rewound to let the model start at the first row.
    query.seek(QSql::BeforeFirstRow);
    model_->setQuery(std::move(query));
    if (model_->lastError().isValid()) fail(model_->lastError());
    open_ = true;
    row_ = 0;
}

// Unlike run, this neither opens the connection nor limits the rows: the engine executes the whole
// statement.
RowStream Query::stream() {
    close();
    if (!connection_) throw AppError(QStringLiteral("%1: Missing Connection or ConnectionString").arg(name_));
    const std::shared_ptr<StoreEngine> engine = connection_->engine();
    executed_ = source_ ? source_->rows() : sql_;
    cut_ = false;
    RowStream rows = engine->stream(executed_);
    if (!rows.query().isSelect())
        throw AppError(QStringLiteral("%1: CommandText does not return a result set").arg(name_));
    checkDeclaredFields(rows.query());
    return rows;
}

// No declared fields means no check. A missing name always throws. Kinds are compared only when
// the driver's handle is a sqlite3_stmt*, taken out of the QVariant the result gives.
void Query::checkDeclaredFields(const QSqlQuery &query) const {
    if (fields_.isEmpty()) return;
    const QSqlRecord record = query.record();
    auto *stmt = [&]() -> sqlite3_stmt * {
        const QVariant h = query.result() ? query.result()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return nullptr;
        return *static_cast<sqlite3_stmt *const *>(h.data());
    }();
    for (const FieldDef &f : fields_) {
        const int column = record.indexOf(f.name);
        if (column < 0) throw AppError(Messages::fieldNotFound(name_, f.name));
        if (!stmt) continue;
        const auto actual = columnKind(stmt, column);
        // An unknown kind (a NULL value or an unrecognised type) is never a mismatch.
        if (actual && !kindsMatch(f.kind, *actual))
            throw AppError(Messages::typeMismatch(f.name, fieldKindName(f.kind), fieldKindName(*actual)));
    }
}

void Query::execSql() { run(); }

void Query::open(Connection &connection, const Statement &statement) {
    setConnection(&connection);
    setSql(statement);
    open();
}

void Query::execSql(Connection &connection, const Statement &statement) {
    setConnection(&connection);
    setSql(statement);
    execSql();
}

// Fetches the model's next batches until row_ is loaded or nothing is left; a closed query is
// always at its end.
bool Query::eof() {
    if (!open_) return true;
    while (row_ >= model_->rowCount() && model_->canFetchMore()) model_->fetchMore();
    return row_ >= model_->rowCount();
}

// At the end, next leaves the position where it is.
void Query::next() {
    if (!eof()) ++row_;
}

QVariant Query::value(const QString &field) const {
    const QSqlRecord rec = model_->record(row_);
    const int column = rec.indexOf(field);
    if (column < 0) throw AppError(Messages::fieldNotFound(name_, field));
    return rec.value(column);
}

QString Query::asString(const QString &field) const {
    const QVariant v = value(field);
    if (v.isNull()) throw AppError(Messages::conversion(QStringLiteral("Null"), QStringLiteral("String")));
    return v.toString();
}

// A NULL throws, and so does a value toLongLong rejects: the text "12" gives 12, while "abc"
// throws naming "String".
qint64 Query::asInteger(const QString &field) const {
    const QVariant v = value(field);
    if (v.isNull()) throw AppError(Messages::conversion(QStringLiteral("Null"), QStringLiteral("Integer")));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) throw AppError(Messages::conversion(variantTypeName(v), QStringLiteral("Integer")));
    return n;
}
