#pragma once
#include <QString>
#include <QStringList>

class Connection;

// A database whose rows were made up (the demo set, a generated benchmark database) says so in
// a table of its own, so the window can tell its user and a load of the published tariff can
// clear the made-up rulings, cases and news that would otherwise stand beside the real tariff.
namespace InventedData {

inline const QString kTable = QStringLiteral("data_origin");

// The statement that marks a database being built as made up.
inline const char kMark[] = "insert into data_origin (kind) values ('invented')";

// Whether the database holds made-up rows; false for a database without the mark or the table
// (one built before the mark existed). Throws AppError when it cannot open.
bool marked(Connection &connection);

// The tables whose made-up rows go when the published tariff replaces a made-up one's (those
// the published export has no file for), the mark's own table last; the cases stay when asked.
QStringList leftoverTables(bool keepCases);

} // namespace InventedData
