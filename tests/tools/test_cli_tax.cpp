// The tax subcommand run as the real executable, on real tariff lines loaded by the builder into
// a file and onto the test PostgreSQL server: the same answers from both, its formats, its exit
// codes and what it says of input it cannot use.
#include "support/PgServer.h"
#include "tools/TaxFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code;
    QString out, err;
};

CliRun cli(QStringList args, const QString &db) {
    args << QStringLiteral("--db") << db;
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zendrik-cli"), args);
    EXPECT_TRUE(p.waitForFinished(20000)) << args.join(u' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

struct TaxRun {
    QStringList args;
    int code;
};

// Spirits step by step in each format, wings without their weight, a code the tariff lacks.
const QList<TaxRun> kRuns = {
    {{"tax", "2208.20.00.90", "--origin", "美国", "--value", "10000", "--quantity", "700"}, 0},
    {{"tax", "2208200090", "--origin", "美国", "--value", "10000", "--quantity", "700", "--format", "csv"}, 0},
    {{"tax", "8507600090", "--origin", "韩国", "--value", "1000", "--currency-rate", "7.1", "--format", "json"}, 0},
    {{"tax", "0207142101", "--origin", "美国", "--value", "10000"}, 1},
    {{"tax", "9999999999", "--origin", "美国", "--value", "10000"}, 1},
};

} // namespace

TEST(CliTax, StepsTotalsAndFormats) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("tax.mdb"));
    TaxFixture::build(db, dir.filePath(QStringLiteral("in")));

    const CliRun text = cli(kRuns[0].args, db);
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(u'\n');
    ASSERT_GE(lines.size(), 8) << text.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("项目"))) << text.out.toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("最惠国税率 10%  10000.00 × 10% = 1000.00")));
    // Each line: the formula, then its amount in the last column.
    EXPECT_TRUE(lines[3].contains(QStringLiteral("14548.00 × 20% + 700 升 × 0.912元/升 = 3548.00")) &&
                lines[3].endsWith(QStringLiteral("  3548.00")))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[4].contains(QStringLiteral("(10000.00 + 1000.00 + 3548.00) × 13% = 1891.24")) &&
                lines[4].endsWith(QStringLiteral("  1891.24")))
        << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("合计")) && lines[5].endsWith(QStringLiteral("6439.24")));
    EXPECT_EQ(lines[7], QStringLiteral("原产于美国：无适用的协定税率，适用最惠国税率 10%。"));

    // CSV: one table, nothing after it.
    const CliRun csv = cli(kRuns[1].args, db);
    EXPECT_EQ(csv.code, 0);
    EXPECT_TRUE(csv.out.startsWith(QStringLiteral("项目,税率,计算,金额（元）\r\n"))) << csv.out.toStdString();
    EXPECT_TRUE(csv.out.endsWith(QStringLiteral("合计,,,6439.24\r\n"))) << csv.out.toStdString();

    const CliRun json = cli(kRuns[2].args, db);
    EXPECT_EQ(json.code, 0);
    EXPECT_TRUE(json.out.contains(QStringLiteral(
        "{\"项目\":\"完税价格\",\"税率\":\"\",\"计算\":\"1000 × 7.1 = 7100.00\",\"金额（元）\":\"7100.00\"}")))
        << json.out.toStdString();
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"金额（元）\":\"568.00\"")));
    EXPECT_TRUE(json.out.endsWith(QStringLiteral("否则适用最惠国税率 10%。\"}\n"))) << json.out.toStdString();

    // A tax that cannot be worked out is printed with its reason, and the run says so by its exit.
    const CliRun wings = cli(kRuns[3].args, db);
    EXPECT_EQ(wings.code, 1);
    EXPECT_TRUE(wings.out.contains(QStringLiteral("缺少第一法定数量（千克）：税率 0.8元/千克 按千克计。")))
        << wings.out.toStdString();
    EXPECT_TRUE(wings.out.contains(QStringLiteral("有税额无法计算，未能合计")));

    const CliRun missing = cli(kRuns[4].args, db);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, QString());
    EXPECT_EQ(missing.err, QStringLiteral("税则中没有此商品编码。\n"));
}

TEST(CliTax, InputItCannotUseIsTroubleWithItsReason) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("tax.mdb"));
    TaxFixture::build(db, dir.filePath(QStringLiteral("in")));
    struct Case {
        QStringList args;
        const char *says;
    };
    for (const Case &c : {
             Case{{"tax", "8507600090"}, "缺少完税价格（--value）"},
             Case{{"tax", "--value", "100"}, "缺少商品编码"},
             Case{{"tax", "8507600090", "--value", "1万"}, "--value 须为数字：1万"},
             Case{{"tax", "8507600090", "--value", "100", "--quantity", "x"}, "--quantity 须为数字：x"},
             Case{{"tax", "8507600090", "--value", "-100"}, "完税价格须为不小于 0 的数。"},
             Case{{"tax", "8507600090", "--value", "100", "--currency-rate", "0"}, "汇率须为大于 0 的数。"},
             // Past the bounds, and numbers that are none: refused, never printed wrong.
             Case{{"tax", "8507600090", "--value", "1e17"}, "完税价格折合人民币不能超过 1 万亿元。"},
             Case{{"tax", "8507600090", "--value", "200000000000", "--currency-rate", "7.1"},
                  "完税价格折合人民币不能超过 1 万亿元。"},
             Case{{"tax", "8507600090", "--value", "1e400"}, "--value 须为数字：1e400"},
             Case{{"tax", "8507600090", "--value", "nan"}, "完税价格须为不小于 0 的数。"},
             Case{{"tax", "8507600090", "--value", "inf"}, "完税价格须为不小于 0 的数。"},
             Case{{"tax", "8507600090", "--value", "100", "--currency-rate", "1e5"}, "汇率不能大于 10000"},
             Case{{"tax", "2208200090", "--value", "100", "--quantity", "1e13"}, "数量不能超过 1 万亿。"},
             // Bad numbers are trouble even for a code the tariff does not list.
             Case{{"tax", "9999999999", "--value", "-1"}, "完税价格须为不小于 0 的数。"},
             Case{{"tax", "8507600090", "--value", "100", "--origin", "火星"}, "未知的原产国（地区）：火星"},
             Case{{"tax", "8507600090", "0101210010", "--value", "100"}, "只能给一个商品编码：0101210010"},
         }) {
        const CliRun r = cli(c.args, db);
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
}

// The server gives what the file gives, to the byte and the exit code.
TEST(CliTax, TheServerAnswersAsTheFileDoes) {
    SKIP_WITHOUT_POSTGRES();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tax.mdb"));
    TaxFixture::build(file, dir.filePath(QStringLiteral("in")));
    const QString config = PgServer::writeConfig(dir.path(), PgServer::createDatabase());
    TaxFixture::build(config, dir.filePath(QStringLiteral("in")));
    for (const TaxRun &run : kRuns) {
        const CliRun onFile = cli(run.args, file), onServer = cli(run.args, config);
        EXPECT_EQ(onFile.code, run.code) << run.args.join(u' ').toStdString() << onFile.err.toStdString();
        EXPECT_EQ(onServer.code, run.code) << onServer.err.toStdString();
        EXPECT_EQ(onServer.out, onFile.out);
        EXPECT_EQ(onServer.err, onFile.err);
    }
}
