/*
 * Tests of XmlDocument loading: that documents in each declared encoding are decoded, that a
 * failed load is told in Chinese with its line, the line's first 40 characters and the parser's
 * own words, and that entity references and external DTDs are neither expanded nor read. The
 * helpers sit between the parser and the checks: fieldsOf runs a record node through FlattenNode
 * and SplitFlatRecord to get its field texts in order, loadError turns a load into its error
 * message, and writeFile stores bytes and gives back a file URL to put into a document.
 */
#include "data/AppError.h"
#include "data/Gbk.h"
#include "updates/FlatRecord.h"
#include "updates/XmlDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Flattens the node into bytes, splits them into fields and collects each field's text in order;
// the encoding test below expects "8471 3010" to come back as "84713010".
QStringList fieldsOf(const xmlNode *record) {
    const FieldList list = SplitFlatRecord(FlattenNode(record));
    QStringList out;
    for (qsizetype i = 0; i < list.count(); ++i) out.append(list.text(i));
    return out;
}

// If the bytes load without error, a test failure is recorded and an empty string is returned, so
// the caller's checks on the message fail as well.
QString loadError(const QByteArray &bytes) {
    try {
        XmlDocument::fromBytes(bytes);
    } catch (const AppError &e) {
        return e.message();
    }
    ADD_FAILURE() << "loaded without error: " << bytes.toStdString();
    return {};
}

// The encoded file URL is what a SYSTEM identifier in the test documents points to.
QByteArray writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return QUrl::fromLocalFile(f.fileName()).toEncoded();
}

} // namespace

TEST(XmlDocument, EveryDeclaredEncodingIsRead) {
    const QString body = QStringLiteral("<root>\n  <r><a>8471 3010</a><b>中文名称，钢铁</b></r>\n</root>\n");
    struct Case {
        const char *declared;
        // System is only a marker here: for those cases the encoder is looked up by the declared
        // name.
        QStringConverter::Encoding qtEncoding; // System means "use the declared name"
        bool bom;
    } cases[] = {
        {"UTF-8", QStringConverter::Utf8, false},     {"UTF-8", QStringConverter::Utf8, true},
        {"UTF-16", QStringConverter::Utf16LE, true},  {"UTF-16", QStringConverter::Utf16BE, true},
        {"GB2312", QStringConverter::System, false},  {"GBK", QStringConverter::System, false},
        {"GB18030", QStringConverter::System, false},
    };
    for (const Case &c : cases) {
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(c.declared)) + body;
        // WriteBom puts a byte order mark in front, which the UTF-16 cases need and one UTF-8 case
        // adds on purpose.
        const QStringConverter::Flags flags =
            c.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default;
        QStringEncoder enc = c.qtEncoding == QStringConverter::System ? QStringEncoder(c.declared, flags)
                                                                      : QStringEncoder(c.qtEncoding, flags);
        ASSERT_TRUE(enc.isValid()) << c.declared;
        const QByteArray bytes = enc.encode(text);
        // Without this check, an encoder that produced UTF-8 anyway would let the case pass
        // without exercising the legacy decoder.
        if (c.qtEncoding == QStringConverter::System) { // really a multi-byte legacy encoding
            ASSERT_FALSE(bytes.contains(QStringLiteral("中文").toUtf8())) << c.declared;
        }
        const XmlDocument doc = XmlDocument::fromBytes(bytes);
        EXPECT_EQ(fieldsOf(doc.root()->children), (QStringList{"84713010", "中文名称，钢铁"}))
            << c.declared << (c.bom ? " with BOM" : "");
    }
}

// The bytes come from the iconv program rather than from Qt, so the decoder is tested against
// another converter's output; the test fails if iconv cannot be started.
TEST(XmlDocument, Gb2312BytesFromIconvAreRead) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("GB2312")});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?><root><r><a>进口</a><b>不锈钢</b></r></root>")
            .toUtf8());
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    const XmlDocument doc = XmlDocument::fromBytes(iconv.readAllStandardOutput());
    EXPECT_EQ(fieldsOf(doc.root()->children), (QStringList{"进口", "不锈钢"}));
}

// A document that is not well-formed is told in the user's words with its line, the line's first
// 40 characters and, last and marked as such, the parser's own words.
TEST(XmlDocument, LoadFailureNamesReasonLineAndSourceText) {
    struct Case {
        QByteArray bytes;
        const char *reason;
        int line;
        // When it is empty, the message has two lines instead of three.
        QString quoted; // empty: no such line
        const char *parserSays;
    } cases[] = {
        {"<root>\n  <r><a>1</a></b>\n</root>", "开始标签与结束标签不一致", 2, "  <r><a>1</a></b>", "mismatch"},
        {"<root>\n<r><a>0123456789012345678901234567890123456789abc</r>\n</root>", "开始标签与结束标签不一致", 2,
         "<r><a>0123456789012345678901234567890123", "mismatch"},
        {"<root><r>1</r></root>\n<extra/>", "根元素结束之后还有其他内容", 2, "<extra/>", "Extra content"},
        {"<root>\r\n<r a=1/>\r\n</root>", "标签或属性的写法不对", 2, "<r a=1/>", "AttValue"},
        {"<root><r>1</r>", "有元素没有结束标签（文档可能不完整）", 1, "<root><r>1</r>", "end of data"},
        {"<root>&nbsp;</root>", "含有无法识别的实体引用（如没有写成 &amp; 的 &）", 1, "<root>&nbsp;</root>", "nbsp"},
        {"", "文档是空的，或不是 XML 文档", 1, "", "empty"},
        // The quoted line is decoded as the document declares.
        {QStringEncoder("GB2312").encode(
             QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<root>\n<名称>钢</名>\n</root>")),
         "开始标签与结束标签不一致", 3, "<名称>钢</名>", "mismatch"},
        {"<?xml version=\"1.0\" encoding=\"no-such-set\"?><root/>", "声明的字符编码无法识别", 1,
         "<?xml version=\"1.0\" encoding=\"no-such-se", "encoding"},
    };
    // The message is the heading, the quoted line (if any) and the parser's words, one per line.
    // In the second case, "<r><a>" (6 characters) plus 34 digits is the 40-character quote.
    for (const Case &c : cases) {
        QStringList parts = loadError(c.bytes).split(u'\n');
        // Only the empty document has no line to quote, so it alone gives two parts.
        ASSERT_EQ(parts.size(), c.quoted.isEmpty() ? 2 : 3) << parts.join(u'|').toStdString();
        EXPECT_EQ(parts[0],
                  QStringLiteral("XML 文档第 %1 行有错误：%2。").arg(c.line).arg(QString::fromUtf8(c.reason)));
        if (!c.quoted.isEmpty()) {
            EXPECT_EQ(parts[1], c.quoted);
        }
        EXPECT_TRUE(parts.last().startsWith(QStringLiteral("解析器的说明：")) &&
                    parts.last().contains(QLatin1String(c.parserSays), Qt::CaseInsensitive))
            << parts.last().toStdString();
    }
    // The document's name, where it has one, is told with the line.
    try {
        // A name passed with the bytes appears in quotes before the line number.
        XmlDocument::fromBytes("<root>", QStringLiteral("http://example.test/news.xml"));
        ADD_FAILURE() << "loaded";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("XML 文档“http://example.test/news.xml”第 1 行有错误：")))
            << e.message().toStdString();
    }
}

// Bytes that do not fit the declared encoding: the parser prints nothing of its own on standard
// error (its converters report outside any parse), and the load fails in the user's words.
TEST(XmlDocument, AnEncodingErrorPrintsNothingAndIsToldInChinese) {
    const QByteArray cases[] = {
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<root><r><a>\xff\xff\xff</a></r></root>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><r><a>\xc3\x28\xa0\xa1</a></r></root>",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<root>\n<r><a>\x81\x20</a></r></root>",
    };
    for (const QByteArray &bytes : cases) {
        QTemporaryFile captured;
        ASSERT_TRUE(captured.open());
        // Flushing before the redirect keeps earlier output out of the capture; dup keeps the real
        // stderr so it can be put back.
        fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(captured.handle(), STDERR_FILENO);
        const QString message = loadError(bytes);
        // Flushing again before restoring makes sure anything the parser wrote during the load has
        // reached the captured file.
        fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        captured.seek(0);
        EXPECT_EQ(captured.readAll(), QByteArray()) << bytes.toStdString();
        // The offending bytes are on each document's last line, so the expected line is the
        // newline count plus one: 2, 2 and 3.
        EXPECT_TRUE(message.startsWith(QStringLiteral("XML 文档第 %1 行有错误：").arg(bytes.count('\n') + 1)) &&
                    message.contains(QStringLiteral("内容与声明的字符编码不符")))
            << message.toStdString();
    }
}

TEST(XmlDocument, MissingFileFailsWithTheReason) {
    QTemporaryDir dir;
    try {
        XmlDocument::fromFile(dir.filePath("absent.xml"));
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法打开文件“%1”：文件不存在。").arg(dir.filePath("absent.xml")));
    }
}

TEST(XmlDocument, EntityBombNeitherHangsNorExpands) {
    // Nine entities follow, each referring to the one before it ten times, so &lol9; would expand
    // to 10^9 copies of "lol".
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        bomb += QStringLiteral("<!ENTITY lol%1 \"%2\">\n")
                    .arg(i)
                    .arg(QStringLiteral("&lol%1;").arg(i == 1 ? QString() : QString::number(i - 1)).repeated(10))
                    .toUtf8();
    bomb += "]>\n<root><r><a>&lol9;</a><b>after</b></r><r>&lol9;</r></root>\n";

    QElapsedTimer timer;
    timer.start();
    // Either result is accepted, a document read without expansion or an XML error, as long as it
    // comes back within two seconds.
    try {
        const XmlDocument doc = XmlDocument::fromBytes(bomb);
        // Read without expansion: the reference is no text value.
        EXPECT_EQ(fieldsOf(doc.root()->children), QStringList{"after"});
        // The second record holds only the reference, so it has no field at all.
        EXPECT_TRUE(fieldsOf(doc.root()->children->next).isEmpty());
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("XML 文档"))) << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(XmlDocument, InternalEntityReferencesAreKeptNotExpanded) {
    const XmlDocument doc = XmlDocument::fromBytes(
        "<!DOCTYPE root [<!ENTITY co \"Acme Co\">]><root><r><a>&co;</a><b>x&co;</b><c>1</c></r></root>");
    // &co; stays a reference node, so neither element is a text element.
    EXPECT_EQ(fieldsOf(doc.root()->children), QStringList{"1"});
}

// Five ways of reaching outside the document: an external entity to a local file, a parameter
// entity loading a DTD, an external DTD subset, and the same entity and subset by network URL.
TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverRead) {
    QTemporaryDir dir;
    const QByteArray secret = writeFile(dir, "secret.txt", "TOPSECRET");
    const QByteArray evilDtd =
        writeFile(dir, "evil.dtd", "<!ENTITY leak \"TOPSECRET\">\n<!ATTLIST r v CDATA \"TOPSECRET\">");
    // Listening on a free local port means any attempt by the parser to fetch the network DTD
    // would show up as a pending connection.
    QTcpServer server; // anything asking the network would connect here
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray net = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/x.dtd";

    const QList<QByteArray> docs = {
        "<!DOCTYPE root [<!ENTITY xxe SYSTEM \"" + secret + "\">]><root><r><a>&xxe;</a><b>1</b></r></root>",
        "<!DOCTYPE root [<!ENTITY % p SYSTEM \"" + evilDtd + "\"> %p;]><root><r><a>&leak;</a><b>1</b></r></root>",
        "<!DOCTYPE root SYSTEM \"" + evilDtd + "\"><root><r><a>&leak;</a><b>1</b></r></root>",
        "<!DOCTYPE root [<!ENTITY xxe SYSTEM \"" + net + "\">]><root><r><a>&xxe;</a><b>1</b></r></root>",
        "<!DOCTYPE root SYSTEM \"" + net + "\"><root><r><a>x</a><b>1</b></r></root>",
    };
    for (const QByteArray &bytes : docs) {
        try {
            const XmlDocument doc = XmlDocument::fromBytes(bytes);
            const QByteArray flat = FlattenNode(doc.root()->children);
            EXPECT_FALSE(flat.contains("TOPSECRET")) << bytes.toStdString();
            // The record must still end in its second value "1" after the separator, showing it
            // was read even though the reference was dropped.
            EXPECT_TRUE(flat.endsWith("`1")) << flat.toStdString();
            // The DTD declares a default for attribute v on r; a missing attribute shows the DTD's
            // declarations were never applied.
            EXPECT_EQ(xmlGetProp(doc.root()->children, BAD_CAST "v"), nullptr);
        } catch (const AppError &e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("TOPSECRET"))) << e.message().toStdString();
        }
    }
    // A short wait gives the event loop time to accept a connection that might have been attempted
    // during the loads.
    QTest::qWait(50);
    EXPECT_FALSE(server.hasPendingConnections());
}
