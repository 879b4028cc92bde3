// Choosing the store: the configuration file, where it is looked for, what it may say, and how a
// server that is down, refuses the login or drops the connection is reported.
#include "data/AppError.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "data/Query.h"
#include "data/ResultEngine.h"
#include "data/StoreConfig.h"
#include "support/PgServer.h"
#include "support/StoreFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates any missing parent folders, then truncates, so a shorter text fully replaces a longer
// one written earlier by the same test. ASSERT_TRUE in a void helper returns only from this
// helper, so the calling test goes on after a failed open.
void write(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Opens a freshly named connection with the given string and returns the AppError message it
// throws, or an empty string when the open succeeds. Exceptions of other types are not caught
// here.
QString openError(const QString &connectionString) {
    Connection con(QStringLiteral("config"));
    con.setConnectionString(connectionString);
    try {
        con.ensureOpen();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

// The user's configuration folder and the executable's folder, both temporary.
struct Places {
    QTemporaryDir config, exe;
    // The variable is kept before the change. isNull tells an unset variable from one set to an
    // empty value, so the destructor can restore either state exactly.
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    Places() {
        // Pointing XDG_CONFIG_HOME at the temporary folder makes the lookup of the user's file
        // land inside config. The executable folder is redirected too, so both places start empty.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        DatabasePath::setExecutableDir(exe.path());
    }
    ~Places() {
        if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", saved);
        DatabasePath::setExecutableDir(QString());
    }
    // The user's file sits in a zendrik subfolder of the configuration folder; the file beside the
    // executable sits directly in exe.
    QString userFile() const { return config.path() + QStringLiteral("/zendrik/zendrik.conf"); }
    QString besideFile() const { return exe.path() + QStringLiteral("/zendrik.conf"); }
};

} // namespace

TEST(StoreConfig, TheUsersFileThenTheOneBesideTheExecutableElseTheSqliteFile) {
    Places places;
    // With neither file present, the lookup falls back to the SQLite connection string for the
    // executable's folder, with a trailing slash added.
    EXPECT_EQ(DatabasePath::lookupConnectionString(), DatabasePath::connectionString(places.exe.path() + u'/'));
    EXPECT_TRUE(StoreConfig::inUse().startsWith(QStringLiteral("SQLite "))) << StoreConfig::inUse().toStdString();
    const QByteArray server = "[server]\nhost=db.office.lan\nport=5433\ndatabase=zendrik\nuser=wang\n";
    write(places.besideFile(), server);
    EXPECT_EQ(DatabasePath::lookupConnectionString(), StoreConfig::connectionString(places.besideFile()));
    // The user's file is written while the beside file still exists, so this check shows the
    // user's file takes precedence over it.
    write(places.userFile(), server);
    EXPECT_EQ(DatabasePath::lookupConnectionString(), StoreConfig::connectionString(places.userFile()));
    EXPECT_EQ(StoreConfig::inUse(), QStringLiteral("PostgreSQL zendrik on db.office.lan:5433 as wang"));
    const StoreConfig::Server s = StoreConfig::read(places.userFile());
    // The options start with the default connect timeout of 5 and application_name=zendrik. The
    // dropped-connection test ends sessions by that application name.
    EXPECT_TRUE(s.connectOptions().startsWith(QStringLiteral("connect_timeout=5;application_name=zendrik;options=")));
}

// The file is read strictly: each text is taken with the values shown, or refused with a message
// that names the line at fault.
TEST(StoreConfig, EachSettingIsCheckedAndAFaultNamesItsLine) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/zendrik.conf");
    // Leaving a field out uses its default: port 0, and connectTimeout 5 and lockTimeout 30, the
    // values read gives when the file does not set them.
    struct Case {
        QByteArray text;
        const char *says; // empty: accepted with the values below
        QString host = {}, database = {}, user = {}, service = {};
        int port = 0, connectTimeout = 5, lockTimeout = 30;
    };
    // Cases fill fields in declaration order: text, says, host, database, user, service, port,
    // connectTimeout, lockTimeout.
    const QList<Case> cases{
        {"[server]\nhost=h\ndatabase=d\n", "", "h", "d"},
        // Names in any case, comments, blank lines, spaces around '=', a quoted value, CRLF and a BOM.
        {"\xEF\xBB\xBF# office\r\n[Server]\r\n\r\nHOST = db.lan\r\n; note\r\nDataBase=\"zendrik\"\r\nUser=wang\r\n"
         "Port=5433\r\nCONNECT_TIMEOUT=3600\r\nLock_Timeout=86400\r\n",
         "",
         "db.lan",
         "zendrik",
         "wang",
         {},
         5433,
         3600,
         86400},
        {"[server]\nservice=office\nport=65535\nconnect_timeout=1\nlock_timeout=1\n",
         "",
         {},
         {},
         {},
         "office",
         65535,
         1,
         1},
        // A password in any case and any section is refused first, by its line.
        {"[server]\nhost=h\ndatabase=d\nuser=u\npassword=secret\n", "第 5 行：不能写密码"},
        {"[server]\nhost=h\nnosuch=1\n[other]\nPassWord=secret\n", "第 5 行：不能写密码"},
        {"password=secret\n[server]\nhost=h\ndatabase=d\n", "第 1 行：不能写密码"},
        {"[server]\nhost=h\ndatabase=d\nhostname=x\n", "第 4 行：未知的设置 hostname"},
        {"[server]\nhost=h\ndatabase=d\nlock-timeout=5\n", "第 4 行：未知的设置 lock-timeout"},
        {"host=h\n[server]\ndatabase=d\n", "第 1 行：host 应写在 [server] 一节中"},
        {"[server]\nhost=h\ndatabase=d\n[client]\n", "第 4 行：未知的节 [client]"},
        {"[server]\nhost=h\ndatabase=d\nport 5432\n", "第 4 行：无法识别“port 5432”"},
        {"[server]\nhost=h\ndatabase=d\nHost=g\n", "第 4 行：host 重复（第 2 行已经给出）"},
        {"[server]\nhost=h\ndatabase=d\nport=http\n", "第 4 行：端口无效：“http”"},
        {"[server]\nhost=h\ndatabase=d\nport=0\n", "第 4 行：端口无效"},
        {"[server]\nhost=h\ndatabase=d\nport=65536\n", "第 4 行：端口无效"},
        {"[server]\nhost=h\ndatabase=d\nport=-5432\n", "第 4 行：端口无效"},
        {"[server]\nhost=h\ndatabase=d\nport=\n", "第 4 行：端口无效"},
        {"[server]\nhost=h\ndatabase=d\nconnect_timeout=0\n", "第 4 行：连接超时（秒）无效"},
        {"[server]\nhost=h\ndatabase=d\nconnect_timeout=3601\n", "第 4 行：连接超时（秒）无效"},
        {"[server]\nhost=h\ndatabase=d\nlock_timeout=86401\n", "第 4 行：写入等待时间（秒）无效"},
        // Past what a number holds: refused, not wrapped around to a small one.
        {"[server]\nhost=h\ndatabase=d\nlock_timeout=99999999999\n", "第 4 行：写入等待时间（秒）无效"},
        {"[server]\nhost=h\ndatabase=d\nlock_timeout=4294967326\n", "第 4 行：写入等待时间（秒）无效"},
        {"[server]\nhost=h\ndatabase=d\nlock_timeout=1.5\n", "第 4 行：写入等待时间（秒）无效"},
        {"[server]\nhost=h\nuser=u\n", "需要 host 和 database"},
        {"", "需要 host 和 database"},
    };
    // A refused text is checked through opening a connection, where the fault surfaces as an
    // AppError message that must also name the file. An accepted text is read directly, so each
    // parsed value can be compared.
    for (const Case &c : cases) {
        write(file, c.text);
        const std::string text = c.text.toStdString();
        // says is non-empty exactly when its first character is not the terminator.
        if (*c.says) {
            const QString error = openError(StoreConfig::connectionString(file));
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << text << " -> " << error.toStdString();
            EXPECT_TRUE(error.contains(file)) << text << " -> " << error.toStdString();
            continue;
        }
        // A refusal of an accepted text is recorded as a failure, and the loop goes on to the
        // remaining cases.
        try {
            const StoreConfig::Server s = StoreConfig::read(file);
            EXPECT_EQ(s.host, c.host) << text;
            EXPECT_EQ(s.database, c.database) << text;
            EXPECT_EQ(s.user, c.user) << text;
            EXPECT_EQ(s.service, c.service) << text;
            EXPECT_EQ(s.port, c.port) << text;
            EXPECT_EQ(s.connectTimeout, c.connectTimeout) << text;
            EXPECT_EQ(s.lockTimeout, c.lockTimeout) << text;
        } catch (const AppError &e) {
            ADD_FAILURE() << text << " was refused: " << e.message().toStdString();
        }
    }
    // A service name is passed to the client library as one value, spaces and quotes and all.
    write(file, "[server]\nservice=my o'fice\n");
    // The service value is wrapped in single quotes with its own quote backslash-escaped. This way
    // the space and apostrophe stay within one option value.
    EXPECT_TRUE(StoreConfig::read(file).connectOptions().startsWith(
        QStringLiteral("connect_timeout=5;application_name=zendrik;service='my o\\'fice';")));
    // A file that does not exist and a path that is a folder both end in the same cannot-read
    // message.
    EXPECT_TRUE(
        openError(StoreConfig::connectionString(dir.path() + QStringLiteral("/none.conf"))).contains(u"无法读取"));
    EXPECT_TRUE(openError(StoreConfig::connectionString(dir.path())).contains(u"无法读取"));
}

TEST(ServerFaults, AServerThatIsDownIsReportedWithinTheTimeout) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/zendrik.conf");
    // A socket folder where no server listens, and an address that does not answer.
    write(file, "[server]\nhost=" + QFile::encodeName(dir.path()) + "\ndatabase=d\nuser=u\n");
    QString error = openError(StoreConfig::connectionString(file));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法连接数据库服务器"))) << error.toStdString();
    // connect_timeout=2 bounds the wait on the silent address. The 5000 ms limit would fail if the
    // default of 5 seconds applied instead.
    write(file, "[server]\nhost=10.255.255.1\ndatabase=d\nuser=u\nconnect_timeout=2\n");
    QElapsedTimer t;
    t.start();
    error = openError(StoreConfig::connectionString(file));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(error.contains(u"连接数据库服务器")) << error.toStdString();
}

TEST(ServerFaults, TheLoginTakesThePasswordFromPgpassAndAWrongOneIsRefused) {
    SKIP_WITHOUT_POSTGRES();
    // passwordUser creates a login whose password is "right". The configuration names no password,
    // so the client library has to find it in the PGPASSFILE file.
    const QString user = PgServer::passwordUser(QStringLiteral("right"));
    ASSERT_FALSE(user.isEmpty());
    const QString database = PgServer::createDatabase();
    QTemporaryDir dir;
    const QString config = PgServer::writeConfig(dir.path(), database, user);
    const QString pgpass = dir.path() + QStringLiteral("/pgpass");
    const QByteArray saved = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));
    // The wrong password is tried first, then the right one, with the same configuration each
    // time.
    for (const char *password : {"wrong", "right"}) {
        write(pgpass, "*:*:*:" + user.toUtf8() + ":" + password + "\n");
        // The client library ignores a password file that others can read, so access is limited to
        // the owner.
        QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner);
        const QString error = openError(StoreConfig::connectionString(config));
        if (qstrcmp(password, "right") == 0) EXPECT_EQ(error, QString());
        else EXPECT_TRUE(error.startsWith(QStringLiteral("数据库服务器拒绝登录"))) << error.toStdString();
    }
    // PGPASSFILE is restored before the last check, which fails on the database name before any
    // password matters.
    if (saved.isNull()) qunsetenv("PGPASSFILE");
    else qputenv("PGPASSFILE", saved);
    write(config, "[server]\nhost=" + QFile::encodeName(PgServer::socketDir()) + "\ndatabase=nosuch\nuser=zendrik\n");
    EXPECT_TRUE(openError(StoreConfig::connectionString(config)).startsWith(QStringLiteral("数据库服务器上没有")));
}

TEST(ServerFaults, AConnectionDroppedMidSearchSaysSoAndTheNextSearchConnectsAgain) {
    StoreFixture fixture(StoreKind::Server);
    SKIP_WITHOUT_STORE(fixture);
    fixture.exec({QStringLiteral("insert into news values ('1','标题')")});
    Connection con(QStringLiteral("dropped"));
    con.setConnectionString(fixture.connectionString());
    Query query(QStringLiteral("qry9"));
    // The first open succeeds and leaves a live session that the termination below then cuts.
    query.open(con, QStringLiteral("select * from news"));
    // The server ends the program's sessions on this database, as a restart or a broken network does.
    fixture.exec({QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                                 "application_name = 'zendrik' and datname = current_database()")});
    // The reuse of the cut session must surface as an AppError rather than as an empty result.
    try {
        query.open(con, QStringLiteral("select * from news"));
        ADD_FAILURE() << "a dropped connection went unnoticed";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("与数据库服务器的连接已断开"))) << e.message().toStdString();
    }
    // The next open connects again by itself and reads the row inserted above.
    query.open(con, QStringLiteral("select * from news"));
    EXPECT_EQ(query.asString(QStringLiteral("title")), QStringLiteral("标题"));
}

// A database set to read backslashes in string literals as escapes (as older servers are by
// default): the program's connections, the window's and a result reader's, read them as plain
// characters all the same, while another client gets the database's setting.
TEST(StoreConfig, TheProgramsConnectionsReadBackslashesAsPlainCharacters) {
    StoreFixture fixture(StoreKind::Server);
    SKIP_WITHOUT_STORE(fixture);
    fixture.exec({QStringLiteral("do $$ begin execute format('alter database %I set standard_conforming_strings = "
                                 "off', current_database()); end $$")});
    // The server receives select length('\\'). Read literally, that is two characters, giving 2;
    // with escapes on, it is one character, giving 1.
    const QString length = QStringLiteral("select length('\\\\')"); // '\\': two characters, or one escaped
    Connection con(QStringLiteral("window"));
    con.setConnectionString(fixture.connectionString());
    con.ensureOpen();
    QSqlQuery q(con.database());
    ASSERT_TRUE(q.exec(QStringLiteral("show standard_conforming_strings")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("on"));
    ASSERT_TRUE(q.exec(length) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    // The result reader is built from con and must give the same literal reading as the window's
    // connection.
    const std::unique_ptr<ResultEngine> reader = ResultEngine::of(con);
    reader->open();
    EXPECT_EQ(reader->count(length), 2);
    reader->close();

    {
        // This connection is opened through the plain QPSQL driver without the program's options,
        // so it gets the database's own off setting.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other-client"));
        other.setHostName(PgServer::socketDir());
        other.setUserName(PgServer::user());
        other.setDatabaseName(con.database().databaseName());
        ASSERT_TRUE(other.open());
        QSqlQuery o(other);
        ASSERT_TRUE(o.exec(QStringLiteral("show standard_conforming_strings")) && o.next());
        EXPECT_EQ(o.value(0).toString(), QStringLiteral("off"));
        other.close();
    }
    // The connection is removed only after the block has destroyed every handle to it; otherwise
    // Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("other-client"));
}
