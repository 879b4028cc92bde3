/*
 * Implements the search subcommand. The options set the code, the name, a single table and the
 * format. check() normalizes the code and name and requires at least one of them. runOn runs one
 * Query per chosen table through a single Printer, so CSV output stays one table with one header.
 * The exit code says whether any table printed a row.
 */
#include "cli/CliSearch.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "rates/PerUnitText.h"
#include "search/SearchStatements.h"

#include <QTextStream>

CliSearch::CliSearch() : DatabaseCommand(QStringLiteral("search")) {
    // --code and --name are kept as given here and normalized in check().
    addOption(QStringLiteral("--code"), [this](const QString &v) {
        code_ = v;
        return QString();
    });
    addOption(QStringLiteral("--name"), [this](const QString &v) {
        name_ = v;
        return QString();
    });
    addOption(QStringLiteral("--table"), [this](const QString &v) {
        // The position of the name in this list picks the table from SearchTables::kAll, so the
        // list must follow kAll's order. A later --table replaces an earlier one.
        const QStringList names{"tariff", "rulings", "cases"};
        if (!names.contains(v)) return QStringLiteral("--table 只能是 tariff、rulings 或 cases：%1").arg(v);
        tables_ = {SearchTables::kAll[names.indexOf(v)]};
        return QString();
    });
    addFormatOption(format_);
    // Both --csv and --format write format_, and neither is checked against the other.
    addFlag(QStringLiteral("--csv"), [this] { format_ = CliOutput::Format::Csv; });
}

QString CliSearch::usage() const {
    return QStringLiteral("search [--code 编码] [--name 品名] [--table tariff|rulings|cases] [--format text|csv|json] "
                          "[--db 文件夹|文件|zendrik.conf]");
}

QString CliSearch::description() const {
    return QStringLiteral(
        "按商品编码和/"
        "或品名查询，与主窗口的查询相同：海关税则（tariff）、归类决定（rulings）和历史申报（cases）三张表。\n"
        "\n"
        "选项：\n"
        "  --code 编码      按编码前缀查询；可照文件写法带点，如 0201.30（点会先去掉）\n"
        "  --name 品名      按品名中的片段查询（拉丁字母不区分大小写）\n"
        "                   --code 与 --name 至少给一个；都给时两者都须符合\n"
        "  --table 表       只输出一张表：tariff（海关税则）、rulings（归类决定）或 cases（历史申报）；\n"
        "                   默认三张都输出\n"
        "  --format 格式    text（默认）：每张表一段，按显示宽度对齐，先写表的标题和行数\n"
        "                   csv：整个输出是一张 RFC 4180 表格（逗号分隔、CRLF 换行、必要时加双引号）；\n"
        "                        输出多张表时首列 table 写表名（official_hs、hs_classify、case_hs），\n"
        "                        列为各表列的并集，缺的列留空；\n"
        "                        编码写成 =\"0201300090\"，电子表格打开时按文本显示，不会丢掉前导 0\n"
        "                        或把 01012100.10 当成小数（脚本读取时去掉 =\" 和 \" 即可）\n"
        "                   json：每行一个 JSON 对象，键为 table 和各列标题，值都是字符串\n"
        "  --csv            即 --format csv\n"
        "  --db 路径        数据库（见下）\n"
        "  --help           显示本帮助并退出\n"
        "\n"
        "结果逐行输出，不在内存中保存；text 格式为对齐各列会把每张表读两遍。\n"
        "\n"
        "退出状态：\n"
        "  0  找到了结果\n"
        "  1  没有找到结果\n"
        "  2  出错：参数用法、数据库或输出（如磁盘已满）\n");
}

QString CliSearch::check() {
    code_ = SearchStatements::codeAsTyped(code_);
    name_ = SearchStatements::trimmed(name_);
    // Both empty after normalizing, such as a --name of only spaces, is a usage error.
    if (code_.isEmpty() && name_.isEmpty()) return QStringLiteral("商品编码和品名不能都为空！");
    return {};
}

int CliSearch::runOn(Connection &connection, QTextStream &out, QTextStream &) {
    PerUnitText texts; // the rates the grid shows as published, not as one percentage
    // The published texts are loaded once and shared by every table's Shown.
    texts.load(connection.database());
    CliOutput::Printer printer(format_, tables_, out);
    // begin() writes the CSV header, built from every chosen table, before any row.
    printer.begin();
    qint64 found = 0;
    for (const SearchTables::Table table : std::as_const(tables_)) {
        const SearchTables::Description &d = SearchTables::describe(table);
        // Each table's query has its own name: the first Table enumerator gives "qry1", the next
        // "qry2".
        Query query(QStringLiteral("qry%1").arg(int(table) + 1));
        query.setConnection(&connection);
        query.setFields(d.fields);
        query.setSource(SearchStatements::search(table, code_, name_, connection));
        CliOutput::Shown shown(table, &texts);
        // A write failure thrown by the printer leaves this loop. found sums the rows across all
        // tables.
        found += printer.print(query, shown);
    }
    // Exits 0 when any table had a row and 1 when every table was empty.
    return found > 0 ? 0 : 1;
}
