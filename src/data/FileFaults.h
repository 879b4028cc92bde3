#pragma once
#include <QString>

class QSqlError;
struct sqlite3;

// What a user reads when the SQLite file refuses a statement, by SQLite's result code (the same
// whatever the engine's text says): the file is in use, may only be read, its disk is full, it
// cannot be read or written, it is damaged, memory ran out; else the statement failed. Where the
// Chinese text does not say all there is to know, the engine's own text follows on a line of its
// own.
namespace FileFaults {
QString describe(int resultCode, const QString &engineText);
// The handle's last failure.
QString describe(sqlite3 *db);
// A failure told by Qt's SQLite driver, whose native code is SQLite's result code.
QString describe(const QSqlError &error);
} // namespace FileFaults
