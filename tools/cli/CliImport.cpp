#include "cli/CliImport.h"

#include "cli/CliSearch.h"
#include "data/AppError.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "updates/UpdateImport.h"

#include <QFileInfo>
#include <QTextStream>

namespace CliImport {

namespace {

const char kUsage[] = "用法：zendrik-cli import 更新文件... [--db 文件夹|文件|zendrik.conf]\n"
                      "详见 zendrik-cli --help\n";

struct Options {
    QStringList files;
    QString db;
    bool help = false;
};

// Reads the options into o; returns an error message, empty when they are sound. After "--"
// every argument is a file.
QString parse(const QStringList &args, Options &o) {
    bool optionsEnd = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (optionsEnd || !a.startsWith(QLatin1String("--"))) {
            o.files << a;
        } else if (a == QLatin1String("--")) {
            optionsEnd = true;
        } else if (a == QLatin1String("--help")) {
            o.help = true;
            return {};
        } else if (a == QLatin1String("--db")) {
            if (i + 1 >= args.size()) return QStringLiteral("选项 %1 需要一个值").arg(a);
            o.db = args[++i];
        } else {
            return QStringLiteral("未知参数：%1").arg(a);
        }
    }
    if (o.files.isEmpty()) return QStringLiteral("缺少更新文件");
    return {};
}

// The files a stop left out, for the user to import once the fault is mended.
void leftOut(const QStringList &files, QTextStream &err) {
    if (files.isEmpty()) return;
    err << QStringLiteral("以下文件没有导入（请处理上面的问题后再导入）：") << '\n';
    for (const QString &f : files) err << "  " << f << '\n';
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err) {
    Options o;
    const QString problem = parse(args, o);
    if (const int code = CliSearch::usageOrHelp(problem, o.help, kUsage, out, err); code >= 0) return code;
    // What can be told before anything is written stops the run with nothing imported.
    for (const QString &file : o.files)
        if (!QFileInfo(file).isFile()) {
            err << QStringLiteral("找不到更新文件：%1").arg(file) << '\n';
            return 2;
        }
    for (const QString &file : o.files)
        if (!UpdateImport::hasXmlEnding(QFileInfo(file).fileName())) {
            err << QStringLiteral("%1：更新文件格式不对（应为下载的 .xml 更新文件），没有导入任何文件。").arg(file)
                << '\n';
            return 1;
        }
    Connection con(QStringLiteral("cli-import"));
    con.setConnectionString(DatabasePath::connectionStringFor(o.db));
    for (qsizetype i = 0; i < o.files.size(); ++i) {
        const QString &file = o.files[i];
        try {
            const UpdateImport::Outcome r = UpdateImport::run(con, file);
            out << QStringLiteral("%1：读取 %2 条，导入 %3 条，跳过 %4 条（不晚于已有的最新日期）；最新日期 %5")
                       .arg(file, QString::number(r.read), QString::number(r.imported), QString::number(r.skipped),
                            r.newestDate.value_or(QStringLiteral("（无）")))
                << '\n';
            out.flush(); // a line per file as it is done, for a log that follows the run
        } catch (const UpdateImport::BadFile &e) {
            out.flush();
            err << QStringLiteral("%1：无法导入，该文件的记录均未写入：").arg(file) << '\n' << e.message() << '\n';
            leftOut(o.files.mid(i + 1), err);
            return 1;
        } catch (const AppError &e) {
            out.flush();
            err << QStringLiteral("%1：没有导入：").arg(file) << e.message() << '\n';
            leftOut(o.files.mid(i + 1), err);
            return 2;
        }
    }
    return 0;
}

} // namespace CliImport
