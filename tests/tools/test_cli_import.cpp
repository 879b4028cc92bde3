// The unattended update import, `zendrik-cli import`, run as the real executable on both stores
// (a SQLite file and the tests' database server): what it prints for each file, what it writes,
// what a refused file leaves, how it waits for another writer, and its exit codes.
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "data/StoreConfig.h"
#include "data/Transaction.h"
#include "support/StoreFixture.h"
#include "support/UpdateFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code = -1;
    QString out, err;
};

QProcess *startCli(QProcess &p, const QStringList &args) {
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zendrik-cli"), args);
    EXPECT_TRUE(p.waitForStarted(10000));
    return &p;
}

CliRun finish(QProcess &p) {
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString scrambled(const char *code) { return ScrambleCode(QString::fromUtf8(code)); }

class CliImport : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        fixture = std::make_unique<StoreFixture>(GetParam());
        SKIP_WITHOUT_STORE(*fixture);
        fixture->exec({kOldCase});
    }

    // What --db names: the server's configuration file, or the database file.
    QString db() const {
        const QString cs = fixture->connectionString();
        return GetParam() == StoreKind::Server ? StoreConfig::fileOf(cs) : DatabasePath::dataSource(cs);
    }

    CliRun cli(const QStringList &args) {
        QProcess p;
        startCli(p, QStringList{QStringLiteral("import")} + args + QStringList{QStringLiteral("--db"), db()});
        return finish(p);
    }

    QString writeFile(const QString &name, const QString &body) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cases>\n%1</cases>\n").arg(body).toUtf8());
        return f.fileName();
    }
    QString writeRecords(const QString &name, const QList<Rec> &recs) {
        QString body;
        for (const Rec &r : recs) body += recordXml(r);
        return writeFile(name, body);
    }

    QStringList rows() const { return fixture->caseRows(); }

    std::unique_ptr<StoreFixture> fixture;
    QTemporaryDir files;
};

// One line a file: records read, imported and skipped (read = imported + skipped), and the newest
// date after it. Apostrophes go and backslashes stay, as in the window's import.
TEST_P(CliImport, EachFileInTurnWithItsCounts) {
    const QString first = writeRecords(QStringLiteral("2011-06.xml"), kMixedRecords);
    const QString second = writeRecords(QStringLiteral("2013-01.xml"),
                                        {{"8471", "O'Brien\\的 电脑", "a\\'b", "2013-01-01", "源'\\"},
                                         {"8472", "早的", "s", "2011-01-01", "x"}}); // older than the first file's
    const CliRun r = cli({first, second});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out,
              first + QStringLiteral("：读取 6 条，导入 4 条，跳过 2 条（不晚于已有的最新日期）；最新日期 2012\n") +
                  second +
                  QStringLiteral("：读取 2 条，导入 1 条，跳过 1 条（不晚于已有的最新日期）；最新日期 2013-01-01\n"));
    static const QRegularExpression counts(QStringLiteral("读取 (\\d+) 条，导入 (\\d+) 条，跳过 (\\d+) 条"));
    for (auto m = counts.globalMatch(r.out); m.hasNext();) {
        const auto c = m.next();
        EXPECT_EQ(c.captured(1).toInt(), c.captured(2).toInt() + c.captured(3).toInt()) << c.captured(0).toStdString();
    }
    const QStringList all = rows();
    ASSERT_EQ(all.size(), 1 + 4 + 1);
    EXPECT_EQ(all[1], "8|Tomslaptop|" + scrambled("84713010") + "|abc|2011-5-1|2011-5-1|0|海关总署");
    EXPECT_EQ(all[5], "12|OBrien\\的电脑|" + scrambled("8471") + "|a\\b|2013-01-01|2013-01-01|0|源\\");

    // Again: nothing is newer.
    const CliRun again = cli({second});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("读取 2 条，导入 0 条，跳过 2 条"))) << again.out.toStdString();
    EXPECT_EQ(rows(), all);
}

// A refused file writes nothing of itself, and the files after it are left for a later run: their
// newer dates would make its records look old once it is mended. What went before stays.
TEST_P(CliImport, ARefusedFileStopsTheRunAndWritesNothingOfItself) {
    const QString good = writeRecords(QStringLiteral("a.xml"), {{"0101", "好的", "s", "2020-01-01", "x"}});
    const QString later = writeRecords(QStringLiteral("c.xml"), {{"0103", "后来的", "s", "2020-03-01", "x"}});
    const QString newer = recordXml({"0102", "坏文件中的", "s", "2020-02-01", "x"});
    struct Case {
        const char *what;
        QString body;
        const char *says;
    } cases[] = {
        {"not well-formed", newer + "<case><code>1</code></wrong>\n", "Opening and ending tag mismatch"},
        {"a record short of a field", newer + "<case><code>1</code><name>n</name><spec>s</spec></case>",
         "List index out of bounds (3)"},
        {"text among the records", newer + "stray text", "List index out of bounds (0)"},
    };
    QStringList before = rows();
    bool first = true;
    for (const Case &c : cases) {
        const QString bad = writeFile(QStringLiteral("b.xml"), c.body);
        const CliRun r = cli({good, bad, later});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_TRUE(r.err.startsWith(bad + QStringLiteral("：无法导入，该文件的记录均未写入：\n") + c.says))
            << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(
            r.err.endsWith(QStringLiteral("以下文件没有导入（请处理上面的问题后再导入）：\n  ") + later + u'\n'))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(good + QStringLiteral("：读取 1 条，导入 %1 条").arg(first ? 1 : 0)))
            << r.out.toStdString();
        if (first) before << "8|好的|" + scrambled("0101") + "|s|2020-01-01|2020-01-01|0|x";
        first = false;
        EXPECT_EQ(rows(), before) << c.what;
    }
}

// What can be told before a write stops the run with nothing imported; a store that cannot be
// opened is trouble.
TEST_P(CliImport, FaultsFoundBeforeTheFirstWrite) {
    const QString good = writeRecords(QStringLiteral("good.xml"), {{"0101", "好的", "s", "2020-01-01", "x"}});
    const QString text = files.filePath(QStringLiteral("update.txt"));
    ASSERT_TRUE(QFile::copy(good, text));
    const QStringList before = rows();
    struct Case {
        QStringList args;
        int code;
        QString says;
    } cases[] = {
        {{good, text}, 1, text + QStringLiteral("：更新文件格式不对")},
        {{good, files.filePath("missing.xml")}, 2, QStringLiteral("找不到更新文件：") + files.filePath("missing.xml")},
        {{good, files.path()}, 2, QStringLiteral("找不到更新文件：") + files.path()},
        {{}, 2, QStringLiteral("缺少更新文件")},
        {{good, "--dry-run"}, 2, QStringLiteral("未知参数：--dry-run")},
    };
    for (const Case &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
    EXPECT_EQ(rows(), before);

    QProcess p;
    startCli(p, {"import", good, "--db", files.filePath(GetParam() == StoreKind::Server ? "none.conf" : "none.mdb")});
    const CliRun missing = finish(p);
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(
        missing.err.endsWith(QStringLiteral("以下文件没有导入（请处理上面的问题后再导入）：\n  ") + good + u'\n'))
        << missing.err.toStdString();
    EXPECT_EQ(rows(), before);
}

// Another writer holding the write lock (a desk's import, the builder) is waited for; the import
// goes in once it is done.
TEST_P(CliImport, WaitsForAnotherWriter) {
    const QString file = writeRecords(QStringLiteral("u.xml"), {{"0101", "等到的", "s", "2020-01-01", "x"}});
    Connection other(QStringLiteral("other-writer"));
    other.setConnectionString(fixture->connectionString());
    auto held = std::make_unique<Transaction>(other);
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    startCli(p, {"import", file, "--db", db()});
    QThread::msleep(1500);
    EXPECT_EQ(p.state(), QProcess::Running) << "the import did not wait";
    held.reset(); // rolled back: the lock is free
    const CliRun r = finish(p);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(rows().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, CliImport, ::testing::Values(StoreKind::File, StoreKind::Server),
                         [](const auto &test) { return std::string(storeName(test.param)); });

// On the server a writer that holds the lock past lock_timeout stops the import with the
// server's message; nothing is written.
TEST(CliImportOnServer, AWriterPastTheLockTimeoutStopsTheImport) {
    StoreFixture server(StoreKind::Server);
    SKIP_WITHOUT_STORE(server);
    server.exec({kOldCase});
    const QString config = StoreConfig::fileOf(server.connectionString());
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("lock_timeout=1\n");
    }
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("u.xml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("<cases>" + recordXml({"0101", "等不到的", "s", "2020-01-01", "x"}) + "</cases>").toUtf8());
    }
    Connection other(QStringLiteral("other-writer"));
    other.setConnectionString(server.connectionString());
    {
        Transaction held(other);
        QProcess p;
        startCli(p, {"import", file, "--db", config});
        const CliRun r = finish(p);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("其他用户正在写入数据库"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("等待 1 秒"))) << r.err.toStdString();
    }
    QSqlQuery count(other.database());
    ASSERT_TRUE(count.exec(QStringLiteral("select count(*) from case_hs")) && count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
}

} // namespace
