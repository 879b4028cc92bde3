#pragma once
#include <QString>
#include <QStringList>

// JSON Lines as the command-line tools write them: one object per line, its members in the
// order given, every value a string; non-ASCII text is written as it is (UTF-8), not escaped.
namespace JsonLine {
// A JSON string literal.
QString string(const QString &text);
// {"key":"value",...} followed by a line break; keys and values pair up by position.
QString object(const QStringList &keys, const QStringList &values);
} // namespace JsonLine
