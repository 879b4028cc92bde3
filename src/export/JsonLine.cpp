/*
 * Builds JSON Lines text: string() escapes quote, backslash and control characters and keeps every
 * other character as it is; object() pairs keys with values by index into one line.
 */
#include "export/JsonLine.h"

namespace JsonLine {

QString string(const QString &text) {
    QString s = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            s += QStringLiteral("\\\"");
            break;
        case u'\\':
            s += QStringLiteral("\\\\");
            break;
        case u'\n':
            s += QStringLiteral("\\n");
            break;
        case u'\r':
            s += QStringLiteral("\\r");
            break;
        case u'\t':
            s += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20) s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else s += c;
        }
    }
    return s + u'"';
}

QString object(const QStringList &keys, const QStringList &values) {
    QStringList members;
    // A key with no value at its index gets ""; values past the last key are dropped.
    for (qsizetype i = 0; i < keys.size(); ++i) members << string(keys[i]) + u':' + string(values.value(i));
    return u'{' + members.join(u',') + QStringLiteral("}\n");
}

} // namespace JsonLine
