#include "data/InventedData.h"

#include "data/Connection.h"
#include "data/Statement.h"

namespace InventedData {

bool marked(Connection &connection) {
    connection.ensureOpen();
    // A database without the table answers -1, as one without the mark answers 0.
    return connection.number(Statement(QStringLiteral("select count(*) from %1").arg(kTable))) > 0;
}

QStringList leftoverTables(bool keepCases) {
    QStringList tables{QStringLiteral("hs_classify")};
    if (!keepCases) tables << QStringLiteral("case_hs");
    tables << QStringLiteral("news") << QStringLiteral("news_ad") << kTable;
    return tables;
}

} // namespace InventedData
