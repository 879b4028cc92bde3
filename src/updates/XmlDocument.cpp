#include "updates/XmlDocument.h"

#include "data/AppError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FreeContext {
    void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};
using ContextPtr = std::unique_ptr<xmlParserCtxt, FreeContext>;

// No network, no DTD loading or validation, no entity substitution (XML_PARSE_NOENT is left
// out on purpose), CDATA kept as its own node kind, line numbers past 65535 kept; errors are
// collected, not printed.
constexpr int kParseOptions =
    XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;

// The largest file read: a document's tree takes several times its size in memory, and a file
// bigger than this is no update file.
constexpr qint64 kLargestFile = qint64(256) << 20;

// The parser goes on after its first error and reports what follows from it; the first error
// is the one that names the fault. An encoding converter's error comes without a line: the line
// is the first one a later error names (where the parser stopped on the bytes it did not get).
struct FirstError {
    xmlError error{};
    bool set = false;
    ~FirstError() { xmlResetError(&error); }

    void take(const xmlError *e) {
        if (!e || e->level < XML_ERR_ERROR) return;
        if (!set) {
            if (xmlCopyError(const_cast<xmlError *>(e), &error) == 0) set = true;
        } else if (error.line <= 0 && e->line > 0) {
            error.line = e->line;
        }
    }
};

void collectParserError(void *userData, xmlErrorPtr error) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (auto *first = static_cast<FirstError *>(ctxt->_private)) first->take(error);
}

void collectError(void *userData, xmlErrorPtr error) { static_cast<FirstError *>(userData)->take(error); }

void printNothing(void *, const char *, ...) {}

// While a document is parsed, errors raised outside the parser's context (the encoding
// converters') come here too instead of to standard error; the thread's earlier handlers come
// back afterwards.
class ErrorHandlerGuard {
public:
    explicit ErrorHandlerGuard(FirstError &first)
        : structured_(xmlStructuredError), structuredContext_(xmlStructuredErrorContext), generic_(xmlGenericError),
          genericContext_(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(&first, collectError);
        xmlSetGenericErrorFunc(nullptr, printNothing);
    }
    ~ErrorHandlerGuard() {
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
        xmlSetGenericErrorFunc(genericContext_, generic_);
    }
    ErrorHandlerGuard(const ErrorHandlerGuard &) = delete;
    ErrorHandlerGuard &operator=(const ErrorHandlerGuard &) = delete;

private:
    xmlStructuredErrorFunc structured_;
    void *structuredContext_;
    xmlGenericErrorFunc generic_;
    void *genericContext_;
};

// Refuses every external resource while a document is parsed: a second line of defence behind
// the options above, which already keep the parser from asking.
xmlParserInputPtr refuseExternal(const char *, const char *, xmlParserCtxtPtr) { return nullptr; }

class ExternalLoaderGuard {
public:
    ExternalLoaderGuard() : previous_(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(refuseExternal); }
    ~ExternalLoaderGuard() { xmlSetExternalEntityLoader(previous_); }

private:
    xmlExternalEntityLoader previous_;
};

// XML_PARSE_NOBLANKS keeps whitespace where the parser cannot tell it is ignorable (an element
// holding only whitespace, whitespace beside a comment). Whitespace-only text is never a value
// here, so every such node goes.
void dropBlankText(xmlNode *node) {
    for (xmlNode *child = node->children; child;) {
        xmlNode *next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            dropBlankText(child);
        }
        child = next;
    }
}

// The source text decoded as the document declares it, for quoting the line of an error.
QString decodeForQuote(const QByteArray &bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        return dec.decode(bytes);
    }
    static const QRegularExpression declared(
        QStringLiteral(R"(^<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._\-]+)["'])"));
    const auto m = declared.match(QString::fromLatin1(bytes.left(200)));
    if (m.hasMatch()) {
        QStringDecoder dec(m.captured(1).toLatin1().constData());
        if (dec.isValid()) return dec.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// What is wrong with the document, in the user's words, by the parser's code for it.
QString reasonOf(const xmlError *error) {
    if (!error) return QStringLiteral("没有根元素");
    if (error->domain == XML_FROM_I18N)
        return QStringLiteral("内容与声明的字符编码不符（文件可能已损坏，或编码声明有误）");
    switch (error->code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_START:
        return QStringLiteral("文档是空的，或不是 XML 文档");
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT:
        return QStringLiteral("根元素结束之后还有其他内容");
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("开始标签与结束标签不一致");
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
        return QStringLiteral("有元素没有结束标签（文档可能不完整）");
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_ERR_STRING_NOT_CLOSED:
    case XML_ERR_LITERAL_NOT_FINISHED:
        return QStringLiteral("标签或属性的写法不对");
    case XML_ERR_INVALID_CHAR:
        // Also what bytes that are not the declared UTF-8 give.
        return QStringLiteral("含有 XML 文档中不允许的字符，或内容与声明的字符编码不符");
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
        return QStringLiteral("含有 XML 文档中不允许的字符");
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_ENCODING_NAME:
        return QStringLiteral("声明的字符编码无法识别");
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("内容与声明的字符编码不符（文件可能已损坏，或编码声明有误）");
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return QStringLiteral("含有无法识别的实体引用（如没有写成 &amp; 的 &）");
    case XML_ERR_ENTITY_LOOP:
        return QStringLiteral("实体引用过多或循环引用");
    case XML_ERR_COMMENT_NOT_FINISHED:
    case XML_ERR_CDATA_NOT_FINISHED:
        return QStringLiteral("注释或 CDATA 段没有结束");
    case XML_ERR_NO_MEMORY:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("不是格式正确的 XML");
    }
}

// "XML 文档“name”第 N 行有错误：reason。", then the first 40 characters of that source line and
// the parser's own words, each on a line of its own (either only when there is one).
[[noreturn]] void failWith(const xmlError *error, const QByteArray &bytes, const QString &sourceName) {
    const int line = error ? error->line : 0;
    QString text = QStringLiteral("XML 文档");
    if (!sourceName.isEmpty()) text += QStringLiteral("“%1”").arg(sourceName);
    if (line > 0) text += QStringLiteral("第 %1 行").arg(line);
    text += QStringLiteral("有错误：%1。").arg(reasonOf(error));
    if (line > 0) {
        const QStringList lines = decodeForQuote(bytes).split(u'\n');
        if (line <= lines.size()) {
            QString quoted = lines.at(line - 1);
            if (quoted.endsWith(u'\r')) quoted.chop(1);
            if (!quoted.left(40).trimmed().isEmpty()) text += u'\n' + quoted.left(40);
        }
    }
    if (error && error->message)
        text += QStringLiteral("\n解析器的说明：%1").arg(QString::fromUtf8(error->message).trimmed());
    throw AppError(text);
}

// Why a file cannot be opened, by the system's code for it.
QString openFailure(int code) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有读取它的权限");
    case ELOOP:
        return QStringLiteral("符号链接太多层或循环");
    case ENAMETOOLONG:
        return QStringLiteral("路径太长");
    default:
        return QStringLiteral("系统错误 %1").arg(code);
    }
}

} // namespace

// The file is looked at before it is read: only a regular file of a bounded size is read, so a
// pipe or a device neither blocks nor fills memory. Opening never waits (a pipe without a writer
// would), and what is read is what was looked at.
XmlDocument XmlDocument::fromFile(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw AppError(QStringLiteral("无法打开文件“%1”：%2。").arg(path, openFailure(errno)));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppError(QStringLiteral("无法打开文件“%1”。").arg(path));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw AppError(QStringLiteral("“%1”不是普通文件（而是文件夹、管道或设备），不能作为 XML 文档读取。").arg(path));
    const auto tooLarge = [&](qint64 size) {
        return AppError(QStringLiteral("文件“%1”太大（%2 MB），能读取的文件最大为 %3 MB。")
                            .arg(path)
                            .arg((size + (1 << 20) - 1) >> 20)
                            .arg(kLargestFile >> 20));
    };
    if (info.st_size > kLargestFile) throw tooLarge(info.st_size);
    // A file that grows while it is read is still cut off at the bound.
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile) throw tooLarge(bytes.size());
    if (file.error() != QFileDevice::NoError) throw AppError(QStringLiteral("读取文件“%1”时出错。").arg(path));
    return fromBytes(bytes, path);
}

XmlDocument XmlDocument::fromBytes(const QByteArray &bytes, const QString &sourceName) {
    if (bytes.size() > std::numeric_limits<int>::max())
        throw AppError(QStringLiteral("XML 文档“%1”太大，无法读取。").arg(sourceName));
    xmlInitParser();
    ContextPtr ctxt(xmlNewParserCtxt());
    if (!ctxt) throw AppError(QStringLiteral("创建 XML 解析器时内存不足。"));
    FirstError firstError;
    ctxt->_private = &firstError;
    ctxt->sax->serror = collectParserError;
    const ErrorHandlerGuard handlers(firstError);
    ExternalLoaderGuard guard;
    const QByteArray url = sourceName.toUtf8();
    xmlDoc *doc = xmlCtxtReadMemory(ctxt.get(), bytes.constData(), int(bytes.size()),
                                    url.isEmpty() ? nullptr : url.constData(), nullptr, kParseOptions);
    // A recovered document is still a broken one: any error fails the load.
    if (!doc || !ctxt->wellFormed) {
        if (doc) xmlFreeDoc(doc);
        failWith(firstError.set ? &firstError.error : xmlCtxtGetLastError(ctxt.get()), bytes, sourceName);
    }
    XmlDocument result(doc);
    if (!result.root()) failWith(nullptr, bytes, sourceName);
    dropBlankText(result.root());
    return result;
}

xmlNode *XmlDocument::root() const { return xmlDocGetRootElement(doc_.get()); }
