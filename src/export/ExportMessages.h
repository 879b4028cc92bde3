#pragma once
#include <QString>

// What an export tells the user when it cannot finish, or finished with cells cut.
namespace ExportMessages {
inline QString cannotWrite(const QString &path, const QString &reason) {
    return QStringLiteral("无法写入文件“%1”：%2").arg(path, reason);
}
inline QString cutCells(int n) { return QStringLiteral("有 %1 个单元格超过 32767 个字符，导出时已截断。").arg(n); }
} // namespace ExportMessages
