#include "cli/CliTax.h"

#include "cli/CliOutput.h"
#include "cli/CliRates.h"
#include "cli/CliSearch.h"
#include "data/AppError.h"
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "export/JsonLine.h"
#include "rates/TaxCalculator.h"
#include "search/SearchStatements.h"

#include <QTextStream>

namespace CliTax {

namespace {

using CliOutput::Format;

const char kUsage[] = "用法：zendrik-cli tax 编码 --value 完税价格 [--origin 原产国] [--currency-rate 汇率] "
                      "[--quantity 数量] [--quantity2 数量] [--format text|csv|json] [--db 文件夹|文件|zendrik.conf]\n"
                      "详见 zendrik-cli --help\n";

struct Options {
    QString code, db;
    TaxCalculator::Input input;
    bool haveValue = false;
    Format format = Format::Text;
    bool help = false;
};

// A number as typed; the message when it is none.
QString readNumber(const QString &option, const QString &text, double &into) {
    const std::optional<double> v = TaxCalculator::readNumber(text);
    into = v.value_or(0);
    return v ? QString() : QStringLiteral("%1 须为数字：%2").arg(option, text);
}

QString parse(const QStringList &args, Options &o) {
    const QString problem = CliSearch::readArguments(
        args, {"--origin", "--value", "--currency-rate", "--quantity", "--quantity2", "--db", "--format"},
        QStringLiteral("只能给一个商品编码：%1"), o.code, o.help, [&](const QString &a, const QString &v) {
            double number = 0;
            if (a == QLatin1String("--origin")) o.input.origin = SearchStatements::trimmed(v);
            else if (a == QLatin1String("--db")) o.db = v;
            else if (a == QLatin1String("--format")) return CliOutput::readFormat(v, o.format);
            else if (const QString bad = readNumber(a, v, number); !bad.isEmpty()) return bad;
            else if (a == QLatin1String("--value")) {
                o.input.value = number;
                o.haveValue = true;
            } else if (a == QLatin1String("--currency-rate")) o.input.currencyRate = number;
            else if (a == QLatin1String("--quantity")) o.input.quantity1 = number;
            else o.input.quantity2 = number;
            return QString();
        });
    if (!problem.isEmpty() || o.help) return problem;
    o.code = SearchStatements::codeAsTyped(o.code);
    if (o.code.isEmpty()) return QStringLiteral("缺少商品编码");
    if (!o.haveValue) return QStringLiteral("缺少完税价格（--value）");
    return {};
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err) {
    Options o;
    const QString problem = parse(args, o);
    if (const int code = CliSearch::usageOrHelp(problem, o.help, kUsage, out, err); code >= 0) return code;
    Connection con(QStringLiteral("cli"));
    con.setConnectionString(DatabasePath::connectionStringFor(o.db));
    TaxGoods goods;
    QStringList origins;
    try {
        con.ensureOpen();
        goods = TaxGoods::read(con.database(), ScrambleCode(o.code));
        origins = partnerCountries(con.database());
    } catch (const AppError &e) {
        err << e.message() << '\n';
        return 2;
    }
    if (const QString unknown = CliRates::unknownOrigin(o.input.origin, origins); !unknown.isEmpty()) {
        err << unknown;
        return 2;
    }
    // Numbers it cannot use are the user's to mend; a code the tariff does not list has nothing.
    if (const QString bad = TaxCalculator::inputProblem(o.input); !bad.isEmpty()) {
        err << bad << '\n';
        return 2;
    }
    const TaxCalculator::Result r = TaxCalculator::calculate(goods, o.input);
    if (!r.problem.isEmpty()) {
        err << r.problem << '\n';
        return 1;
    }
    if (goods.duties.status() == RateSheet::Status::NoRateData) {
        err << r.steps.first().problem << '\n';
        return 1;
    }
    CliOutput::printRows(o.format, TaxCalculator::tableTitles(), TaxCalculator::tableRows(r), out);
    // As rates has it: a CSV file stays one table; the other formats end with why the duty's rate applies.
    const QString summary = r.steps.first().note;
    if (o.format == Format::Text) out << '\n' << summary << '\n';
    else if (o.format == Format::Json) out << "{\"summary\":" << JsonLine::string(summary) << "}\n";
    return r.totalFen ? 0 : 1;
}

} // namespace CliTax
