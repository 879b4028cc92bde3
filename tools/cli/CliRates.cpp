/*
 * Implements the rates subcommand: one positional code, an optional --origin and a --format. runOn
 * reads the code's RateSheet and the partner countries, and lets OriginRates choose the lowest
 * applicable rate and word the summary. It then prints one row per published rate, with the chosen
 * row starred. Text output adds the summary after a blank line, JSON adds it as a last object, and
 * CSV leaves it out.
 */
#include "cli/CliRates.h"

#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "export/JsonLine.h"
#include "rates/OriginRates.h"
#include "rates/RateSheet.h"
#include "search/SearchStatements.h"

#include <QTextStream>

CliRates::CliRates() : DatabaseCommand(QStringLiteral("rates")) {
    addOption(QStringLiteral("--origin"), [this](const QString &v) {
        // Stored trimmed, as the search trims its names, before unknownOrigin compares it with the
        // database's origins.
        origin_ = SearchStatements::trimmed(v);
        return QString();
    });
    addFormatOption(format_);
}

QString CliRates::usage() const {
    return QStringLiteral("rates 编码 [--origin 原产国] [--format text|csv|json] [--db 文件夹|文件|zendrik.conf]");
}

QString CliRates::description() const {
    return QStringLiteral(
        "列出一个商品编码公布的全部税率（最惠国、暂定、普通、各协定及其成员国、出口），\n"
        "并给出一行结论，与主窗口的“按原产地查看税率”相同。\n"
        "\n"
        "  编码             商品编码，可带点，如 0201.30.00.90\n"
        "  --origin 原产国  按原产国（地区）标出最低的适用税率（最低一列为 ★），名称与窗口中的选项相同\n"
        "  --format 格式    text（默认）：对齐的税率表，空一行后是结论；csv：只有税率表；\n"
        "                   json：每个税率一个对象，最后一行为 {\"summary\": 结论}\n"
        "  --db 路径        数据库（见下）\n"
        "  --help           显示本帮助并退出\n"
        "\n"
        "退出状态：0 列出了税率；1 数据库未保存税率数据或此编码没有税率（在标准错误输出中说明）；\n"
        "2 出错：参数用法、未知的原产国、数据库或输出。\n");
}

QString CliRates::takeArgument(const QString &argument) {
    // A second positional argument is a usage error. haveCode_, not code_.isEmpty(), records
    // whether a code came, so even an empty first argument uses up the one slot.
    if (haveCode_) return QStringLiteral("只能给一个商品编码：%1").arg(argument);
    code_ = argument;
    haveCode_ = true;
    return {};
}

QString CliRates::check() {
    // Documents write codes with dots (0201.30); the stored codes have none.
    code_ = SearchStatements::codeAsTyped(code_);
    // A code that is missing, or empty after codeAsTyped, is refused before the database is
    // opened.
    if (code_.isEmpty()) return QStringLiteral("缺少商品编码");
    return {};
}

QString CliRates::unknownOrigin(const QString &origin, const QStringList &origins) {
    // A misspelt origin would silently get the MFN rate: only the origins the window offers count.
    if (origin.isEmpty() || origins.contains(origin)) return {};
    return QStringLiteral("未知的原产国（地区）：%1").arg(origin) + u'\n' +
           QStringLiteral("可选：%1").arg(origins.join(QStringLiteral("、"))) + u'\n';
}

int CliRates::runOn(Connection &connection, QTextStream &out, QTextStream &err) {
    // The summary is made before the status check so that the same text explains a missing sheet
    // on err.
    const RateSheet sheet = RateSheet::read(connection.database(), ScrambleCode(code_));
    const QStringList origins = partnerCountries(connection.database());
    const OriginRates::Choice choice = OriginRates::choose(sheet, origin_);
    const QString summary = OriginRates::summary(sheet, choice, origin_);
    // Any status other than Stored exits 1 before the origin is checked. So a code without rates
    // exits 1 even when the origin is also unknown.
    if (sheet.status() != RateSheet::Status::Stored) {
        err << summary << '\n';
        return 1;
    }
    if (const QString unknown = unknownOrigin(origin_, origins); !unknown.isEmpty()) {
        err << unknown;
        return 2;
    }
    const QStringList titles{QStringLiteral("税率种类"), QStringLiteral("协定伙伴"), QStringLiteral("税率"),
                             QStringLiteral("最低"), QStringLiteral("适用国家或地区")};
    QList<QStringList> rows;
    // A row is starred only when its index equals choice.lowest, so no row is starred when that
    // index matches none.
    for (int i = 0; i < sheet.rates().size(); ++i) {
        const PublishedRate &r = sheet.rates()[i];
        rows << QStringList{OriginRates::kindTitle(r), r.partner, OriginRates::rateText(r),
                            i == choice.lowest ? QStringLiteral("★") : QString(), OriginRates::coverage(r)};
    }
    CliOutput::printRows(format_, titles, rows, out);
    // A CSV file stays one table; the other formats end with the summary.
    if (format_ == CliOutput::Format::Text) out << '\n' << summary << '\n';
    else if (format_ == CliOutput::Format::Json) out << "{\"summary\":" << JsonLine::string(summary) << "}\n";
    return 0;
}
