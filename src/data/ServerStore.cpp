/*
 * Turns the store's requests into PostgreSQL conditions and orders that give the file's results.
 * Case folding happens on both sides: folded() lowers only A-Z in the bound value, and each
 * condition wraps the column in zendrik_nocase(). Code and sort orders break ties by rowid, which
 * gives written order. Name-index conditions, key-ordered rows and exact counts are offered only
 * for tables in the sets passed at construction; other tables get an empty Statement or empty
 * CodeOrderedRows.
 */
#include "data/ServerStore.h"

#include "data/ServerKeyOrder.h"
#include "data/ServerNameIndex.h"

QString ServerStore::folded(QString text) {
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

Statement ServerStore::like(const QString &column, const QString &pattern) const {
    // With an empty escape, backslash is an ordinary character, while % and _ stay wildcards.
    return {QStringLiteral("zendrik_nocase(%1) like ? escape ''").arg(column), {folded(pattern)}};
}

Statement ServerStore::codeEquals(const QString &column, const QString &code) const {
    return {QStringLiteral("zendrik_nocase(%1) = ?").arg(column), {folded(code)}};
}

QString ServerStore::codeOrder(const QString &column, bool descending, bool) const {
    const QString direction = descending ? QStringLiteral(" desc") : QString();
    // %2 is used twice, so descending gives "zendrik_nocase(code) desc, rowid desc".
    return QStringLiteral("zendrik_nocase(%1)%2, rowid%2").arg(column, direction);
}

QString ServerStore::sortOrder(const SortKey &key, bool descending, const QString &rowid) const {
    QString expression = key.column;
    if (key.kind == SortKey::PlainCode) expression = QStringLiteral("plain_code_order(%1)").arg(key.column);
    // Cast to a number, "10" sorts after "9" instead of before it as text would.
    if (key.kind == SortKey::Number) expression = QStringLiteral("cast(%1 as double precision)").arg(key.column);
    const QString direction = descending ? QStringLiteral(" desc") : QString();
    // The file's engine sorts Null before every value.
    return expression + direction + (descending ? QStringLiteral(" nulls last, ") : QStringLiteral(" nulls first, ")) +
           rowid + direction;
}

Statement ServerStore::nameCondition(const QString &table, const QString &column, const QString &fragment, bool) const {
    // A table without the server index gets an empty condition.
    if (!hasNameIndex(table)) return {};
    return ServerNameIndex::condition(column, fragment);
}

Store::CodeOrderedRows ServerStore::codeOrderedRows(const QString &table, const QString &fragment,
                                                    const QString &codeStart, bool descending) const {
    if (!keyOrders_.contains(table)) return {};
    const Statement matches = ServerKeyOrder::matches(fragment, codeStart, descending);
    // An empty match statement means the caller gets empty CodeOrderedRows.
    if (matches.isEmpty()) return {};
    // "lateral": each key's row fetched as it comes, so the keys' order is the rows' order.
    const QString direction = descending ? QStringLiteral(" desc") : QString();
    // The rows are ordered by the key's code and then its rowid, both in the requested direction.
    return {matches +
                QStringLiteral(" as zm cross join lateral (select * from %1 where %1.rowid = zm.r offset 0) as %1")
                    .arg(table),
            QStringLiteral("zm.zc%1, zm.r%1").arg(direction)};
}

Statement ServerStore::exactNameCount(const QString &table, const QString &fragment) const {
    return keyOrders_.contains(table) ? ServerKeyOrder::exactCount(fragment) : Statement();
}
