#include "updates/UpdateImport.h"

#include "data/AppError.h"
#include "data/CaseWriter.h"
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "data/Gbk.h"
#include "data/GbkTable.h"
#include "data/StoreEngine.h"
#include "data/Transaction.h"
#include "suggest/SuggestEvidence.h"
#include "updates/FlatRecord.h"
#include "updates/XmlDocument.h"

#include <QDate>

namespace UpdateImport {

namespace {

// The first n GBK characters of text (all of it when shorter).
QByteArray leftChars(const QByteArray &text, int n) {
    qsizetype pos = 0;
    for (int i = 0; i < n && pos < text.size(); ++i)
        pos += Gbk::isLeadByte(static_cast<unsigned char>(text.at(pos))) && pos + 1 < text.size() ? 2 : 1;
    return text.left(pos);
}

// What each field of a record holds, for a message about a record short of one.
constexpr const char *kFieldNames[] = {"商品编码", "品名", "规格", "日期", "来源"};

// The line a record starts on, for messages about it.
long lineOf(const xmlNode *record) { return xmlGetLineNo(record); }

// A record's field; a record short of it is the file's fault.
const QByteArray &field(const FieldList &fields, qsizetype index, const xmlNode *record) {
    if (index < fields.count()) return fields.at(index);
    if (fields.count() == 0)
        throw BadFile(QStringLiteral("更新文件第 %1 行不是案例记录（其中没有任何值）。").arg(lineOf(record)));
    throw BadFile(QStringLiteral("更新文件第 %1 行的记录缺少“%2”（每条记录应依次有商品编码、品名、规格、日期和来源）。")
                      .arg(lineOf(record))
                      .arg(QString::fromUtf8(kFieldNames[index])));
}

// A real calendar date written YYYY-MM-DD: dates are compared as text, so one written otherwise,
// or an impossible one, would sort before or after every real date and decide which records of
// every later file count as new.
bool isCalendarDate(const QByteArray &date) {
    if (date.size() != 10 || date.at(4) != '-' || date.at(7) != '-') return false;
    const auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            if (date.at(i) < '0' || date.at(i) > '9') return -1;
            n = n * 10 + (date.at(i) - '0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    return year > 0 && month > 0 && day > 0 && QDate::isValid(year, month, day);
}

// The record's date: the first ten characters of its fourth field, which must be a real date.
QByteArray dateOf(const FieldList &fields, const xmlNode *record) {
    const QByteArray &text = field(fields, 3, record);
    const QByteArray date = leftChars(text, 10);
    if (!isCalendarDate(date))
        throw BadFile(QStringLiteral("更新文件第 %1 行的记录日期“%2”不是有效的日期（应为 YYYY-MM-DD，如 2024-03-01）。")
                          .arg(lineOf(record))
                          .arg(Gbk::decode(leftChars(text, 40))));
    return date;
}

XmlDocument readFile(const QString &filePath) {
    try {
        return XmlDocument::fromFile(filePath);
    } catch (const AppError &e) {
        throw BadFile(e.message());
    }
}

// An import that waited while another wrote newer records: this file's records, newer when it
// was asked for, are not newer now, and skipping them would lose them without a word.
QString overtakenMessage(const std::optional<QString> &asked, const QString &now) {
    return QStringLiteral("等待写入期间，另一个导入写入了更新记录（最新日期由 %1 变为 %2），本文件较新的记录因此"
                          "不再晚于最新日期；本文件没有导入任何记录。")
        .arg(asked.value_or(QStringLiteral("（无）")), now);
}

} // namespace

bool hasXmlEnding(const QString &fileName) {
    QString tail = fileName.right(3);
    for (QChar &c : tail)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return tail == QLatin1String("xml");
}

std::optional<QString> newestDate(Connection &connection) { return connection.engine()->caseWriter(0)->newestDate(); }

Outcome run(Connection &connection, const QString &filePath, const Progress &progress) {
    // The newest date when the import was asked for: an import that another one overtakes while
    // this one reads its file or waits for the lock must not lose its records as old unseen.
    const std::optional<QString> asked = newestDate(connection);
    const XmlDocument doc = readFile(filePath);
    Outcome outcome;
    for (const xmlNode *child = doc.root()->children; child; child = child->next) ++outcome.read;

    // The write lock first: the next id and the newest date are read under it, so two desks
    // importing at once take turns and neither reuses an id or the other's records.
    Transaction transaction(connection);
    const std::unique_ptr<CaseWriter> cases = connection.engine()->caseWriter(outcome.read);
    qint64 id = cases->nextId();
    // Dates are text in one fixed-width layout and compare byte by byte; with no date in the
    // table every record is newer.
    const std::optional<QString> before = cases->newestDate();
    const std::optional<QByteArray> newest = before ? std::optional(Gbk::encode(*before)) : std::nullopt;
    const std::optional<QByteArray> newestAsked = asked ? std::optional(Gbk::encode(*asked)) : std::nullopt;
    if (progress) progress(0, outcome.read);

    // GBK values as the engine stores them: one table serves the whole file.
    GbkTable gbk;
    SuggestEvidence::Counts evidence;
    int done = 0;
    for (const xmlNode *child = doc.root()->children; child; child = child->next) {
        // Value by value, so a quote or a backtick inside a name never moves the date.
        const FieldList fields = RecordFields(child);
        const QByteArray code = ScrambleCode(field(fields, 0, child));
        const QByteArray a = withoutApostrophes(field(fields, 1, child));
        const QByteArray b = withoutApostrophes(field(fields, 2, child));
        const QByteArray date = dateOf(fields, child);
        if (!newest || *newest < date) {
            const QByteArray name = gbk.toUtf8(a);
            cases->append(id, name, code, gbk.toUtf8(b), gbk.toUtf8(date), gbk.toUtf8(field(fields, 4, child)));
            evidence.addCase(QString::fromUtf8(name), QString::fromLatin1(code));
            ++id;
            ++outcome.imported;
        } else if (!newestAsked || *newestAsked < date) {
            throw AppError(overtakenMessage(asked, *before));
        } else {
            ++outcome.skipped;
        }
        if (progress) progress(++done, outcome.read);
    }

    cases->finish();
    cases->addEvidence(evidence.all());
    outcome.newestDate = cases->newestDate();
    transaction.commit();
    return outcome;
}

} // namespace UpdateImport
