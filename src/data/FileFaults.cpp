/*
 * Turns a SQLite failure into the message a user reads. The handle overload and the Qt error
 * overload each pull out a result code and the engine's text. Both then hand these to the
 * code-based overload, which picks the message.
 */
#include "data/FileFaults.h"

#include <QSqlError>
#include <sqlite3.h>

namespace FileFaults {

QString describe(int resultCode, const QString &engineText) {
    // Trimming keeps stray whitespace out of the line appended after the message.
    const QString detail = engineText.trimmed();
    // Extended codes narrow the primary one in their low byte.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序使用，请稍后再试。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件只能读取，不能写入（文件或它所在的文件夹没有写入权限，或在只读的磁盘上）；"
                              "本次操作未完成。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，无法写入数据库；本次操作未完成。请腾出磁盘空间后再试。");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足，本次操作未完成。");
    case SQLITE_INTERRUPT:
        return QStringLiteral("本次操作已中断。");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问数据库文件的权限；本次操作未完成。");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("读写数据库文件时出错（磁盘故障、磁盘已满或文件被移走）；本次操作未完成。\n") + detail;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，或不是本程序的数据库；本次操作未完成。\n") + detail;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return QStringLiteral("要写入的数据不符合数据库表的要求；本次操作未完成。\n") + detail;
    default:
        return QStringLiteral("数据库未能执行本次操作（数据库文件的表可能与本程序不符）；本次操作未完成。\n") + detail;
    }
}

QString describe(sqlite3 *db) {
    // A missing handle is passed on as a misuse, which takes the default message.
    if (!db) return describe(SQLITE_MISUSE, QStringLiteral("no database connection"));
    return describe(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QString describe(const QSqlError &error) {
    bool ok = false;
    // The native code arrives as text; when it is empty or not a number, SQLITE_ERROR is used
    // instead, which takes the default message.
    const int code = error.nativeErrorCode().toInt(&ok);
    QString detail = error.databaseText();
    // Qt's general text stands in when the driver gave no database text.
    if (detail.isEmpty()) detail = error.text();
    return describe(ok ? code : SQLITE_ERROR, detail);
}

} // namespace FileFaults
