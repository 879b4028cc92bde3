/*
 * Implements the suggest subcommand. The constructor registers --top and --format, takeArgument
 * keeps the single positional description, and check rejects a blank one. runOn ranks tariff lines
 * with a SuggestIndex built on the opened connection and writes its notices to err before deciding
 * the outcome. It exits 1 when nothing is found or the best line is not convincing. Otherwise it
 * prints one numbered row per suggestion in the chosen format and exits 0.
 */
#include "cli/CliSuggest.h"

#include "suggest/SuggestIndex.h"
#include "suggest/SuggestWords.h"

#include <QTextStream>

CliSuggest::CliSuggest() : DatabaseCommand(QStringLiteral("suggest")) {
    addOption(QStringLiteral("--top"), [this](const QString &v) {
        bool ok = false;
        top_ = v.toInt(&ok);
        // toInt fails on text such as "abc" or "10.5", and values outside 1..1000 are refused too,
        // so "--top 0" is a usage problem. The bad value left in top_ is never used, because
        // parsing stops at the first problem.
        if (!ok || top_ < 1 || top_ > 1000) return QStringLiteral("--top 须为 1 到 1000 的整数：%1").arg(v);
        return QString();
    });
    addFormatOption(format_);
}

QString CliSuggest::usage() const {
    return QStringLiteral("suggest \"描述\" [--top N] [--format text|csv|json] [--db 文件夹|文件|zendrik.conf]");
}

QString CliSuggest::description() const {
    return QStringLiteral(
        "按货物描述（申报品名、发票上的写法）推荐税则号列，最可能的在前，与主窗口的“按描述查”相同。\n"
        "描述可用简体或繁体、全角或半角、拼音全拼或首字母（niurou、nr）；品牌、型号、重量、包装等词不计。\n"
        "每行给出号列、品名、最惠国税率、描述中与品名相符的词，以及该 8 位编码下品名含描述中最具区分度的词的\n"
        "申报案例数和归类决定数。同义词表可在 ~/.config/zendrik/suggest-words.txt 中增补（写法见安装的说明）。\n"
        "\n"
        "  --top N          输出前 N 行（默认 10）\n"
        "  --format 格式    text（默认）、csv 或 json（每行一个对象），同 search\n"
        "  --db 路径        数据库（见下）\n"
        "  --help           显示本帮助并退出\n"
        "\n"
        "最相符的号列的品名只含描述中不到 30% 的内容时（如无意义的词），视为没有相符的号列。\n"
        "\n"
        "退出状态：0 列出了号列；1 没有相符的号列；2 出错：参数用法、数据库或输出。\n");
}

QString CliSuggest::takeArgument(const QString &argument) {
    // A second positional is refused rather than joined, so an unquoted description such as
    // `suggest 牛肉 冻` exits 2 instead of ranking only its first word.
    if (haveDescription_) return QStringLiteral("只能给一段描述（有空格时请加引号）：%1").arg(argument);
    description_ = argument;
    haveDescription_ = true;
    return {};
}

QString CliSuggest::check() {
    // Trimming makes a description of nothing but spaces count as missing. This also covers the
    // case where no positional was given, since description_ then stays empty.
    if (description_.trimmed().isEmpty()) return QStringLiteral("缺少商品描述");
    return {};
}

int CliSuggest::runOn(Connection &connection, QTextStream &out, QTextStream &err) {
    const SuggestIndex index(connection);
    const QList<Suggestion> found = index.suggest(description_, top_);
    // What the ranking left out, before what it found.
    if (const QString &words = SuggestWords::standard().userFileProblem(); !words.isEmpty()) err << words << '\n';
    if (SuggestIndex::isCut(description_)) err << SuggestIndex::cutNotice() << '\n';
    // Finding no match is a normal result for scripts, so it exits 1, not 2.
    if (found.isEmpty()) {
        err << QStringLiteral("没有找到与描述相符的税则号列") << '\n';
        return 1;
    }
    // Lines that answer little of the description are no answer, however they rank.
    if (const Suggestion &best = found.first(); !best.convincing()) {
        // held is a fraction: a held of 0.274 prints as 27%.
        err << QStringLiteral("没有找到与描述相符的税则号列：最接近的 %1 %2 只含描述中 %3% 的内容")
                   .arg(best.code, best.name)
                   .arg(qRound(best.held * 100))
            << '\n';
        return 1;
    }
    const QStringList titles{QStringLiteral("序号"),       QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                             QStringLiteral("最惠国税率"), QStringLiteral("匹配"),     QStringLiteral("案例"),
                             QStringLiteral("归类决定")};
    QList<QStringList> rows;
    // The row number is the position in found plus one, so the numbers follow the ranking's order.
    for (int i = 0; i < found.size(); ++i) {
        const Suggestion &s = found[i];
        // The matched words are joined with 、 into one cell, so a CSV row keeps the same number of
        // columns as the titles.
        rows << QStringList{QString::number(i + 1),
                            s.code,
                            s.name,
                            s.rate,
                            s.matched.join(QStringLiteral("、")),
                            QString::number(s.cases),
                            QString::number(s.rulings)};
    }
    CliOutput::printRows(format_, titles, rows, out);
    return 0;
}
