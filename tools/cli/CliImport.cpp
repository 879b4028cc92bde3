/*
 * Implements the import subcommand on the DatabaseCommand hooks. takeArgument collects each
 * positional argument as a file and check() refuses an empty list. beforeOpening() vets every file
 * before runOn() imports them in the given order through UpdateImport::run. The run stops at the
 * first failure, and leftOut() names the files that were not imported so the user can import them
 * again.
 */
#include "cli/CliImport.h"

#include "data/AppError.h"
#include "updates/UpdateImport.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// The files a stop left out, for the user to import once the fault is mended.
QString leftOut(const QStringList &files) {
    // Returns empty when nothing was left out, so runOn can append the result even after the last
    // file, where files_.mid(i + 1) is empty.
    if (files.isEmpty()) return {};
    QString text = QStringLiteral("以下文件没有导入（请处理上面的问题后再导入）：") + u'\n';
    for (const QString &f : files) text += QStringLiteral("  ") + f + u'\n';
    return text;
}

} // namespace

CliImport::CliImport() : DatabaseCommand(QStringLiteral("import")) {}

QString CliImport::usage() const { return QStringLiteral("import 更新文件... [--db 文件夹|文件|zendrik.conf]"); }

QString CliImport::description() const {
    return QStringLiteral(
        "把下载的更新文件导入申报案例表，与主窗口的“数据更新”相同，可无人值守运行（如每月由定时任务运行）。\n"
        "文件按给出的顺序导入；每个文件输出读取、导入和跳过（不晚于已有的最新日期）的记录数以及导入后的最新日期。\n"
        "另一处正在写入数据库时等待它结束（服务器上最多等待配置的 lock_timeout 秒）。\n"
        "一个文件无法导入（格式错误、缺少字段）时它的记录一条也不写入，其后的文件也不导入：\n"
        "它们较新的日期会使该文件修正后的记录被当作旧记录跳过。\n"
        "\n"
        "  --db 路径        数据库（见下）\n"
        "  --               其后的参数都是文件\n"
        "  --help           显示本帮助并退出\n"
        "\n"
        "退出状态：0 全部导入；1 有文件无法导入；2 参数用法、找不到文件、数据库无法打开或写入失败。\n");
}

QString CliImport::takeArgument(const QString &argument) {
    // No check for repeats: a file given twice is appended twice and imported twice.
    files_ << argument;
    return {};
}

QString CliImport::check() {
    if (files_.isEmpty()) return QStringLiteral("缺少更新文件");
    return {};
}

int CliImport::beforeOpening(QTextStream &err) {
    // What can be told before anything is written stops the run with nothing imported.
    for (const QString &file : std::as_const(files_))
        if (!QFileInfo(file).isFile()) {
            err << QStringLiteral("找不到更新文件：%1").arg(file) << '\n';
            return 2;
        }
    // These are two separate passes, so a missing file (exit 2) is reported before any wrong
    // ending (exit 1). With files "a.txt" then a missing "b.xml", the run exits 2 for b.xml.
    for (const QString &file : std::as_const(files_))
        if (!UpdateImport::hasXmlEnding(QFileInfo(file).fileName())) {
            err << QStringLiteral("%1：更新文件格式不对（应为下载的 .xml 更新文件），没有导入任何文件。").arg(file)
                << '\n';
            return 1;
        }
    // -1, a value no exit path here returns, when every file passed both checks.
    return -1;
}

QString CliImport::notDone() const { return leftOut(files_); }

int CliImport::runOn(Connection &connection, QTextStream &out, QTextStream &err) {
    // An index loop, rather than range-for, lets a failure at position i list the files after it
    // as left out.
    for (qsizetype i = 0; i < files_.size(); ++i) {
        const QString &file = files_[i];
        try {
            const UpdateImport::Outcome r = UpdateImport::run(connection, file);
            out << QStringLiteral("%1：读取 %2 条，导入 %3 条，跳过 %4 条（不晚于已有的最新日期）；最新日期 %5")
                       .arg(file, QString::number(r.read), QString::number(r.imported), QString::number(r.skipped),
                            r.newestDate.value_or(QStringLiteral("（无）")))
                << '\n';
            out.flush(); // a line per file as it is done, for a log that follows the run
        } catch (const UpdateImport::BadFile &e) {
            // Flushing the per-file lines before writing to err keeps them ahead of the error
            // message when both streams go to the same terminal or log.
            out.flush();
            err << QStringLiteral("%1：无法导入，该文件的记录均未写入：").arg(file) << '\n'
                << e.message() << '\n'
                << leftOut(files_.mid(i + 1));
            return 1;
        } catch (const AppError &e) {
            out.flush();
            err << QStringLiteral("%1：没有导入：").arg(file) << e.message() << '\n' << leftOut(files_.mid(i + 1));
            return 2;
        }
    }
    return 0;
}
