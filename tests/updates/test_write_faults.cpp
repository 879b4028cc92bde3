// Statements the server refuses, told in Chinese by what went wrong, with the server's own text
// after it: an account that may only read, and a table another program keeps locked (for writes
// and for searches alike).
#include "data/AppError.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/ServerResultEngine.h"
#include "data/Statement.h"
#include "data/StoreConfig.h"
#include "feeds/FeedRefresh.h"
#include "support/PgServer.h"
#include "support/StoreFixture.h"
#include "support/UpdateFile.h"
#include "updates/XmlDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

XmlDocument feed() { return XmlDocument::fromBytes("<n><i><id>9</id><t>标题</t></i></n>"); }

QString failure(const std::function<void()> &write) {
    try {
        write();
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

qint64 count(StoreFixture &fixture, const QString &table) {
    Connection reader(QStringLiteral("write-faults-count"));
    reader.setConnectionString(fixture.connectionString());
    reader.ensureOpen();
    QSqlQuery q(reader.database());
    return q.exec(QStringLiteral("select count(*) from %1").arg(table)) && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

// A desk whose account may read the tables but not change them: its update import and its feed
// refresh stop with the permission message, naming the table in the server's text.
TEST(WriteFaults, AnAccountThatMayOnlyReadIsToldToAskTheAdministrator) {
    StoreFixture fixture(StoreKind::Server);
    SKIP_WITHOUT_STORE(fixture);
    fixture.exec({kOldCase, QStringLiteral("insert into news values ('1','旧')")});
    const QString role = QStringLiteral("reader_") + fixture.database();
    ASSERT_EQ(PgServer::exec(fixture.database(),
                             {QStringLiteral("create role %1 login").arg(role),
                              QStringLiteral("grant select on all tables in schema public to %1").arg(role)}),
              QString());
    QTemporaryDir dir;
    Connection connection(QStringLiteral("read-only"));
    connection.setConnectionString(
        StoreConfig::connectionString(PgServer::writeConfig(dir.path(), fixture.database(), role)));
    QFile update(dir.filePath(QStringLiteral("update.xml")));
    ASSERT_TRUE(update.open(QIODevice::WriteOnly));
    update.write(("<cases>" + recordXml({"8471", "名称", "规格", "2020-01-01", "x"}) + "</cases>").toUtf8());
    update.close();

    struct Case {
        const char *what;
        std::function<void()> write;
        const char *table;
    } cases[] = {
        {"update import", [&] { UpdateImport::run(connection, update.fileName()); }, "case_hs"},
        {"news", [&] { FeedRefresh::news(connection, feed()); }, "news"},
        {"advertisements", [&] { FeedRefresh::advertisements(connection, feed()); }, "news_ad"},
    };
    for (const Case &c : cases) {
        const QString message = failure(c.write);
        EXPECT_TRUE(message.startsWith(QStringLiteral("数据库账户没有读取或修改这些数据的权限")) &&
                    message.contains(QStringLiteral("请联系数据库管理员")))
            << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(
            QStringLiteral("\nERROR:  permission denied for table %1 (42501)").arg(QLatin1String(c.table))))
            << c.what << ": " << message.toStdString();
    }
    EXPECT_EQ(count(fixture, QStringLiteral("case_hs")), 1);
    EXPECT_EQ(count(fixture, QStringLiteral("news")), 1);
}

// Another program keeps a table locked (LOCK TABLE ... IN ACCESS EXCLUSIVE MODE) longer than the
// configuration's lock_timeout.
class LockedTable : public ::testing::Test {
protected:
    void SetUp() override {
        fixture = std::make_unique<StoreFixture>(StoreKind::Server);
        SKIP_WITHOUT_STORE(*fixture);
        config = PgServer::writeConfig(dir.path(), fixture->database());
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("lock_timeout=1\n");
    }
    void TearDown() override {
        if (QSqlDatabase::contains(QStringLiteral("locker"))) {
            {
                QSqlDatabase other = QSqlDatabase::database(QStringLiteral("locker"), false);
                if (other.isOpen()) QSqlQuery(other).exec(QStringLiteral("rollback"));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        }
    }
    void lock(const QString &table) {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("locker"));
        other.setHostName(PgServer::socketDir());
        other.setUserName(PgServer::user());
        other.setDatabaseName(fixture->database());
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("begin")) &&
                    lock.exec(QStringLiteral("lock table %1 in access exclusive mode").arg(table)));
    }
    static void expectLockMessage(const QString &message) {
        EXPECT_TRUE(message.startsWith(QStringLiteral("数据正被其他用户或程序锁定，等待超时")) &&
                    message.contains(QStringLiteral("(55P03)")))
            << message.toStdString();
    }

    std::unique_ptr<StoreFixture> fixture;
    QTemporaryDir dir;
    QString config;
};

// The refresh stops with the lock message and leaves the news as they were.
TEST_F(LockedTable, AWriteWaitsNoLongerThanTheConfiguredTime) {
    fixture->exec({QStringLiteral("insert into news values ('1','旧')")});
    lock(QStringLiteral("news"));
    Connection connection(QStringLiteral("locked-out"));
    connection.setConnectionString(StoreConfig::connectionString(config));
    expectLockMessage(failure([&] { FeedRefresh::news(connection, feed()); }));
    TearDown();
    EXPECT_EQ(count(*fixture, QStringLiteral("news")), 1);
}

// A search stops too, within a little more than lock_timeout: the command line's (a query on the
// program's connection) and the window's (a reader of its own).
TEST_F(LockedTable, ASearchWaitsNoLongerThanTheConfiguredTime) {
    fixture->exec({kOldCase});
    Connection connection(QStringLiteral("search-locked-out"));
    connection.setConnectionString(StoreConfig::connectionString(config));
    connection.ensureOpen();
    lock(QStringLiteral("case_hs"));
    const Statement search("select name from case_hs where name like ?", {QStringLiteral("%旧%")});

    QElapsedTimer timer;
    timer.start();
    expectLockMessage(failure([&] {
        Query query(QStringLiteral("qry3"));
        query.setConnection(&connection);
        query.setSql(search);
        query.open();
    }));
    EXPECT_LT(timer.elapsed(), 5000);

    // Each on a reader of its own: a failed statement ends the reader's transaction.
    const std::function<void(ServerResultEngine &)> reads[] = {
        [](ServerResultEngine &reader) { reader.count(Statement("select count(*) from case_hs")); },
        [&](ServerResultEngine &reader) { reader.rows(search); },
    };
    for (const auto &read : reads) {
        timer.restart();
        ServerResultEngine reader(connection.database());
        reader.open();
        expectLockMessage(failure([&] { read(reader); }));
        reader.close();
        EXPECT_LT(timer.elapsed(), 5000);
    }
}
