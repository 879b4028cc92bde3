/*
 * Provides the subcommands' shared machinery. Options and flags are registered by name into two
 * hashes, and parse walks the arguments in order, dispatching each one. execute turns a parse
 * problem into the problem plus usage text on err with exit 2, and turns --help into the help text
 * on out with exit 0. Otherwise it calls run.
 */
#include "cli/Command.h"

#include <QTextStream>

QString Command::help() const {
    return QStringLiteral("用法：zendrik-cli ") + usage() + QStringLiteral("\n\n") + description();
}

void Command::addOption(const QString &option, std::function<QString(const QString &value)> take) {
    options_.insert(option, std::move(take));
}

void Command::addFlag(const QString &flag, std::function<void()> set) { flags_.insert(flag, std::move(set)); }

void Command::addFormatOption(CliOutput::Format &format) {
    // format is captured by reference, so the subcommand member it names must live as long as the
    // command does.
    addOption(QStringLiteral("--format"), [&format](const QString &v) { return CliOutput::readFormat(v, format); });
}

QString Command::takeArgument(const QString &argument) { return QStringLiteral("未知参数：%1").arg(argument); }

QString Command::parse(const QStringList &args, bool &help) {
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Anything not starting with "--", or anything after "--", goes to takeArgument; a
        // single-dash "-x" is therefore positional.
        if (optionsEnd || !a.startsWith(QLatin1String("--"))) {
            if (const QString problem = takeArgument(a); !problem.isEmpty()) return problem;
        } else if (a == QLatin1String("--")) {
            optionsEnd = true;
        } else if (a == QLatin1String("--help")) {
            // --help returns at once, skipping both check and the remaining arguments, so `tax
            // --help` works without a code.
            help = true;
            return {};
        } else if (const auto flag = flags_.constFind(a); flag != flags_.cend()) {
            (*flag)();
        } else if (const auto option = options_.constFind(a); option != options_.cend()) {
            // The next argument is always taken as the value, even when it starts with "--": in
            // "--db --help", "--help" becomes the path.
            if (i + 1 >= args.size()) return QStringLiteral("选项 %1 需要一个值").arg(a);
            if (const QString problem = (*option)(args[++i]); !problem.isEmpty()) return problem;
        } else {
            return QStringLiteral("未知参数：%1").arg(a);
        }
    }
    // check runs only once every argument has been read, so it sees the final values.
    return check();
}

int Command::execute(const QStringList &args, QTextStream &out, QTextStream &err) {
    bool help = false;
    if (const QString problem = parse(args, help); !problem.isEmpty()) {
        err << problem << '\n'
            << QStringLiteral("用法：zendrik-cli ") << usage() << '\n'
            << QStringLiteral("详见 zendrik-cli %1 --help").arg(name_) << '\n';
        return 2;
    }
    if (help) {
        out << this->help();
        return 0;
    }
    return run(out, err);
}
