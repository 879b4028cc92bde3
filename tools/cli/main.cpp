// zendrik-cli: the search, a code's rates and import taxes from the command line, for scripts, headless machines and
// measuring, and the update import without a window.
#include "cli/CliCommands.h"
#include "data/StoreConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QFile output; // kept at hand for the reason a write failed
    output.open(stdout, QIODevice::WriteOnly);
    QTextStream out(&output);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    int code = 2;
    if (args.value(0) == QLatin1String("--version")) {
        out << "zendrik-cli " << ZENDRIK_VERSION << '\n' << QStringLiteral("数据库：") << StoreConfig::inUse() << '\n';
        if (const QString config = StoreConfig::configFile(); !config.isEmpty())
            out << QStringLiteral("配置：") << config << '\n';
        code = 0;
    } else {
        code = CliCommands::run(args, out, err);
    }
    // Output that did not reach its file (a full disk, a closed pipe) is trouble, not success.
    out.flush();
    if (out.status() != QTextStream::Ok || !output.flush() || std::ferror(stdout)) {
        err << QStringLiteral("无法写出结果：%1").arg(output.errorString()) << '\n';
        code = 2;
    }
    err.flush();
    return code;
}
