/*
 * Implements the tax subcommand. The constructor registers --origin and four numeric options
 * through addNumber, which turns non-numeric values into usage problems. takeArgument keeps the
 * single code, and check normalises it and requires both a code and --value. runOn reads the goods
 * for the code and validates the origin and the input numbers, exiting 2 on either. It then
 * calculates the taxes, prints the step table and, for text and JSON, the duty rate's note. The
 * exit code is 1 when the calculation reports a problem, the code has no rate data, or the total
 * is zero.
 */
#include "cli/CliTax.h"

#include "cli/CliRates.h"
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "export/JsonLine.h"
#include "search/SearchStatements.h"

#include <QTextStream>

CliTax::CliTax() : DatabaseCommand(QStringLiteral("tax")) {
    addOption(QStringLiteral("--origin"), [this](const QString &v) {
        input_.origin = SearchStatements::trimmed(v);
        return QString();
    });
    // haveValue_ is set only here, so check can tell a missing --value apart from one given as
    // zero. The other numbers keep Input's defaults when absent.
    addNumber(QStringLiteral("--value"), [this](double v) {
        input_.value = v;
        haveValue_ = true;
    });
    addNumber(QStringLiteral("--currency-rate"), [this](double v) { input_.currencyRate = v; });
    addNumber(QStringLiteral("--quantity"), [this](double v) { input_.quantity1 = v; });
    addNumber(QStringLiteral("--quantity2"), [this](double v) { input_.quantity2 = v; });
    addFormatOption(format_);
}

void CliTax::addNumber(const QString &option, std::function<void(double)> set) {
    // The lambda runs later, during parse, so option is captured by value rather than through the
    // reference parameter, and set is moved into it.
    addOption(option, [option, set = std::move(set)](const QString &text) {
        const std::optional<double> v = TaxCalculator::readNumber(text);
        // For example, "--value abc" yields "--value 须为数字：abc", and execute turns that into exit
        // 2.
        if (!v) return QStringLiteral("%1 须为数字：%2").arg(option, text);
        set(*v);
        return QString();
    });
}

QString CliTax::usage() const {
    return QStringLiteral("tax 编码 --value 完税价格 [--origin 原产国] [--currency-rate 汇率] [--quantity 数量] "
                          "[--quantity2 数量] [--format text|csv|json] [--db 文件夹|文件|zendrik.conf]");
}

QString CliTax::description() const {
    return QStringLiteral(
        "估算进口时应缴的关税、消费税和增值税，与主窗口的“进口税费计算”相同。\n"
        "关税按原产国适用的税率（与 rates 相同）；消费税按组成计税价格；增值税按完税价格、关税与消费税之和；\n"
        "各税额四舍五入到分。\n"
        "\n"
        "  编码               商品编码，可带点\n"
        "  --value 金额       完税价格（默认以元计）\n"
        "  --currency-rate R  完税价格以外币计时，1 单位外币折合的人民币元数\n"
        "  --origin 原产国    同 rates；不给时按最惠国或暂定税率\n"
        "  --quantity N       第一法定计量单位的数量（从量或复合税率按此单位计时需要）\n"
        "  --quantity2 N      第二法定计量单位的数量\n"
        "  --format 格式      text（默认）：每项一行（税率、算式、金额），空一行后是关税税率的说明；\n"
        "                     csv：只有这张表；json：每项一个对象，最后一行为 {\"summary\": 说明}\n"
        "  --db 路径          数据库（见下）\n"
        "  --help             显示本帮助并退出\n"
        "\n"
        "退出状态：0 各项都算出；1 有某项无法计算（缺少数量、税率随价格而定等，照样输出并说明原因），\n"
        "或编码不在税则中、数据库未保存税率数据；2 出错：参数用法、数据库或输出。\n");
}

QString CliTax::takeArgument(const QString &argument) {
    if (haveCode_) return QStringLiteral("只能给一个商品编码：%1").arg(argument);
    code_ = argument;
    haveCode_ = true;
    return {};
}

QString CliTax::check() {
    // Normalising comes before the emptiness test, so a code that codeAsTyped reduces to empty
    // text is reported as missing.
    code_ = SearchStatements::codeAsTyped(code_);
    if (code_.isEmpty()) return QStringLiteral("缺少商品编码");
    if (!haveValue_) return QStringLiteral("缺少完税价格（--value）");
    return {};
}

int CliTax::runOn(Connection &connection, QTextStream &out, QTextStream &err) {
    const TaxGoods goods = TaxGoods::read(connection.database(), ScrambleCode(code_));
    const QStringList origins = partnerCountries(connection.database());
    // An origin the database does not list is treated like a usage error (exit 2), before any tax
    // is worked out.
    if (const QString unknown = CliRates::unknownOrigin(input_.origin, origins); !unknown.isEmpty()) {
        err << unknown;
        return 2;
    }
    // Numbers it cannot use are the user's to mend; a code the tariff does not list has nothing.
    if (const QString bad = TaxCalculator::inputProblem(input_); !bad.isEmpty()) {
        err << bad << '\n';
        return 2;
    }
    const TaxCalculator::Result r = TaxCalculator::calculate(goods, input_);
    // A problem for the whole calculation prints nothing on out and exits 1.
    if (!r.problem.isEmpty()) {
        err << r.problem << '\n';
        return 1;
    }
    // A code without rate data prints the first step's explanation instead of a table and exits 1.
    if (goods.duties.status() == RateSheet::Status::NoRateData) {
        err << r.steps.first().problem << '\n';
        return 1;
    }
    // The table is printed even when some steps could not be worked out. Those steps carry their
    // own reasons, and the exit code then comes from the total.
    CliOutput::printRows(format_, TaxCalculator::tableTitles(), TaxCalculator::tableRows(r), out);
    // As rates has it: a CSV file stays one table; the other formats end with why the duty's rate applies.
    const QString summary = r.steps.first().note;
    // CSV output gets no summary line, so the file stays a single table.
    if (format_ == CliOutput::Format::Text) out << '\n' << summary << '\n';
    else if (format_ == CliOutput::Format::Json) out << "{\"summary\":" << JsonLine::string(summary) << "}\n";
    // A total of zero fen exits 1; any non-zero total exits 0.
    return r.totalFen ? 0 : 1;
}
