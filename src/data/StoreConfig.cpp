#include "data/StoreConfig.h"

#include "data/AppError.h"
#include "data/DatabasePath.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
const QString kName = QStringLiteral("zendrik.conf");
const QString kProvider = QStringLiteral("Provider=PostgreSQL;Config=");

// One line of the configuration file. Names of settings and sections are read in lower case.
struct Line {
    enum Kind { Blank, Section, Setting, Unreadable } kind = Blank;
    int number = 0;
    QString key; // the section's or the setting's name, lower case
    QString value; // the setting's value, trimmed and unquoted; the line as written otherwise
};

// The lines of an INI-style text: "[section]", "name=value", blank lines and comments starting
// with '#' or ';'. A value may be put in double quotes.
QList<Line> linesOf(QString text) {
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QList<Line> lines;
    int number = 0;
    for (const QString &raw : text.split(u'\n')) {
        Line l;
        l.number = ++number;
        const QString t = raw.trimmed();
        const qsizetype eq = t.indexOf(u'=');
        if (t.isEmpty() || t.startsWith(u'#') || t.startsWith(u';')) {
            l.kind = Line::Blank;
        } else if (t.startsWith(u'[') && t.endsWith(u']')) {
            l.kind = Line::Section;
            l.value = t.mid(1, t.size() - 2).trimmed();
            l.key = l.value.toLower();
        } else if (eq > 0) {
            l.kind = Line::Setting;
            l.key = t.left(eq).trimmed().toLower();
            l.value = t.mid(eq + 1).trimmed();
            if (l.value.size() >= 2 && l.value.startsWith(u'"') && l.value.endsWith(u'"'))
                l.value = l.value.mid(1, l.value.size() - 2);
        } else {
            l.kind = Line::Unreadable;
            l.value = t;
        }
        lines << l;
    }
    return lines;
}
} // namespace

namespace StoreConfig {

QString Server::connectOptions() const {
    QStringList options{QStringLiteral("connect_timeout=%1").arg(connectTimeout),
                        QStringLiteral("application_name=zendrik")};
    // Quoted as the client library reads a value, so a name with a space stays one value.
    if (!service.isEmpty())
        options
            << QStringLiteral("service='%1'")
                   .arg(QString(service).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")));
    // A lookup wants its first rows in milliseconds: compiling a statement costs 100-250 ms, and
    // starting parallel workers 60-80 ms, and both are chosen on row estimates that a name
    // fragment's count often misses. A backslash in a string literal is a plain character, as the
    // program writes its literals, even where the server or the database is set to read it as an
    // escape (values are bound in any case).
    // A statement waiting for a lock another program holds (a table locked for maintenance) waits
    // lock_timeout at most, reads as well as writes, and then fails with the server's code for it.
    options << QStringLiteral("options='-c jit=off -c max_parallel_workers_per_gather=0 "
                              "-c standard_conforming_strings=on -c lock_timeout=%1s'")
                   .arg(lockTimeout);
    return options.join(u';');
}

QString Server::describe() const {
    QString where = host.isEmpty() ? QStringLiteral("service ") + service : host;
    if (port > 0) where += QStringLiteral(":%1").arg(port);
    QString text = QStringLiteral("PostgreSQL %1 on %2").arg(database.isEmpty() ? service : database, where);
    if (!user.isEmpty()) text += QStringLiteral(" as ") + user;
    return text;
}

QString configFile() {
    const QString user =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zendrik/") + kName;
    if (QFileInfo(user).isFile()) return user;
    const QString beside = DatabasePath::executableDir() + kName;
    return QFileInfo(beside).isFile() ? beside : QString();
}

bool namesConfig(const QString &path) { return path.endsWith(QStringLiteral(".conf")); }

QString connectionString(const QString &file) { return kProvider + file; }

QString fileOf(const QString &connectionString) {
    return connectionString.startsWith(kProvider) ? connectionString.mid(kProvider.size()) : QString();
}

QString inUse() {
    const QString file = configFile();
    if (file.isEmpty())
        return QStringLiteral("SQLite ") + DatabasePath::dataSource(DatabasePath::lookupConnectionString());
    try {
        return read(file).describe();
    } catch (const AppError &e) {
        return e.message();
    }
}

Server read(const QString &file) {
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取数据库配置文件“%1”。").arg(file));
    const QList<Line> lines = linesOf(QString::fromUtf8(f.readAll()));
    const auto fail = [&](const Line &l, const QString &why) {
        return AppError(QStringLiteral("数据库配置文件“%1”第 %2 行：%3").arg(file, QString::number(l.number), why));
    };
    // A password anywhere is told before anything else wrong with the file: it is what must come
    // out of it first.
    for (const Line &l : lines)
        if (l.kind == Line::Setting && l.key == QLatin1String("password"))
            throw fail(l, QStringLiteral("不能写密码。请把密码放在 ~/.pgpass（或 PGPASSFILE 指定的文件）、"
                                         "服务文件或环境变量 PGPASSWORD 中。"));
    Server s;
    QHash<QString, int> seen; // setting -> the line that gave it
    bool inServer = false;
    for (const Line &l : lines) {
        switch (l.kind) {
        case Line::Blank:
            continue;
        case Line::Unreadable:
            throw fail(l, QStringLiteral("无法识别“%1”：应为“名称=值”或“[server]”。").arg(l.value));
        case Line::Section:
            inServer = l.key == QLatin1String("server");
            if (!inServer) throw fail(l, QStringLiteral("未知的节 [%1]：只能是 [server]。").arg(l.value));
            continue;
        case Line::Setting:
            break;
        }
        if (!inServer) throw fail(l, QStringLiteral("%1 应写在 [server] 一节中。").arg(l.key));
        if (const auto was = seen.constFind(l.key); was != seen.cend())
            throw fail(l, QStringLiteral("%1 重复（第 %2 行已经给出）。").arg(l.key, QString::number(*was)));
        seen.insert(l.key, l.number);
        // A whole number within the range, or the reason it is not; never wrapped around.
        const auto number = [&](int lowest, int highest, const QString &what) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
            const qint64 n = digits.match(l.value).hasMatch() ? l.value.toLongLong() : -1;
            if (n < lowest || n > highest)
                throw fail(l, QStringLiteral("%1无效：“%2”，应为 %3 到 %4 之间的整数。")
                                  .arg(what, l.value, QString::number(lowest), QString::number(highest)));
            return int(n);
        };
        if (l.key == QLatin1String("host")) s.host = l.value;
        else if (l.key == QLatin1String("database")) s.database = l.value;
        else if (l.key == QLatin1String("user")) s.user = l.value;
        else if (l.key == QLatin1String("service")) s.service = l.value;
        else if (l.key == QLatin1String("port")) s.port = number(1, 65535, QStringLiteral("端口"));
        else if (l.key == QLatin1String("connect_timeout"))
            s.connectTimeout = number(1, 3600, QStringLiteral("连接超时（秒）"));
        else if (l.key == QLatin1String("lock_timeout"))
            s.lockTimeout = number(1, 86400, QStringLiteral("写入等待时间（秒）"));
        else
            throw fail(l, QStringLiteral("未知的设置 %1（可用 host、port、database、user、service、connect_timeout、"
                                         "lock_timeout）。")
                              .arg(l.key));
    }
    if (s.service.isEmpty() && (s.host.isEmpty() || s.database.isEmpty()))
        throw AppError(
            QStringLiteral("数据库配置文件“%1”的 [server] 一节需要 host 和 database（或 service）。").arg(file));
    return s;
}

} // namespace StoreConfig
