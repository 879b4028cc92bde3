/*
 * Builds the server's create statements from the shared Schema description. Each column becomes
 * bigint, double precision or "C"-collated text; a rowid bigserial is added unless the table is
 * one read whole. Indexes on code columns are built over zendrik_nocase(). createStatements()
 * lists the dialect's functions first, then tables with their indexes, then the name index and the
 * key-order statements. functionStatements() and afterRows() pick statements from that list by
 * their opening words.
 */
#include "data/ServerSchema.h"

#include "data/Schema.h"
#include "data/ServerDialect.h"
#include "data/ServerKeyOrder.h"
#include "data/ServerNameIndex.h"

namespace ServerSchema {

bool hasRowid(const QString &table) {
    static const QStringList selectedWhole{QStringLiteral("news"), QStringLiteral("news_ad"),
                                           QStringLiteral("hs_dm_tax")};
    // The match ignores case, so "News" also counts as a table read whole.
    return !selectedWhole.contains(table, Qt::CaseInsensitive);
}

QStringList tableStatements() {
    QStringList out;
    for (const Schema::Table &t : Schema::tables()) {
        // The same "if not exists " goes on the table and on each of its indexes.
        const QString missing = t.ifMissing ? QStringLiteral("if not exists ") : QString();
        QStringList columns;
        for (const Schema::Column &c : t.columns) {
            // Text compares byte by byte, as the file's does.
            const QString type = c.kind == Schema::Column::Integer  ? QStringLiteral("bigint")
                                 : c.kind == Schema::Column::Double ? QStringLiteral("double precision")
                                                                    : QStringLiteral("text collate \"C\"");
            columns << c.name + u' ' + type;
        }
        // Appended after every schema column, so an insert that gives the schema's columns by
        // position leaves rowid to its bigserial default.
        if (hasRowid(t.name)) columns << QStringLiteral("rowid bigserial");
        out << QStringLiteral("create table %1%2 (%3)").arg(missing, t.name, columns.join(QStringLiteral(", ")));
        for (const auto &[index, column] : t.indexes) {
            // Code columns compare folded: their indexes are over the folded code.
            const QString key =
                ServerDialect::isCodeColumn(column) ? QStringLiteral("zendrik_nocase(%1)").arg(column) : column;
            out << QStringLiteral("create index %1%2 on %3 (%4)").arg(missing, index, t.name, key);
        }
    }
    return out;
}

QStringList createStatements() {
    return ServerDialect::functions() + tableStatements() + ServerNameIndex::createStatements() +
           ServerKeyOrder::createStatements();
}

QStringList functionStatements() {
    QStringList out;
    for (const QString &s : createStatements())
        if (s.startsWith(QLatin1String("create or replace function"))) out << s;
    return out;
}

bool afterRows(const QString &statement) {
    // Prefixes are matched exactly at the start and in lower case; "create table" is not among
    // them, so tables are always made before the rows arrive.
    for (const char *start : {"create index", "insert into", "create trigger"})
        if (statement.startsWith(QLatin1String(start))) return true;
    return false;
}

} // namespace ServerSchema
