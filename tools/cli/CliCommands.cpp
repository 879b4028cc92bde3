/*
 * Dispatches the command line to one of five subcommand objects and builds the combined help text.
 * Both help() and run() build a fresh list from all(), so each call constructs every subcommand
 * anew. run() matches the first argument against each command's name and hands that command the
 * remaining arguments and both streams.
 */
#include "cli/CliCommands.h"

#include "cli/CliImport.h"
#include "cli/CliRates.h"
#include "cli/CliSearch.h"
#include "cli/CliSuggest.h"
#include "cli/CliTax.h"

#include <QTextStream>
#include <memory>
#include <vector>

namespace CliCommands {

namespace {

// The registry of subcommands. Its order is the order of the usage lines and descriptions in
// help(). A subcommand not pushed here can be neither run nor shown.
std::vector<std::unique_ptr<Command>> all() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<CliSearch>());
    commands.push_back(std::make_unique<CliRates>());
    commands.push_back(std::make_unique<CliTax>());
    commands.push_back(std::make_unique<CliSuggest>());
    commands.push_back(std::make_unique<CliImport>());
    return commands;
}

} // namespace

QString help() {
    const auto commands = all();
    QString text = QStringLiteral("用法：");
    // Each usage line ends in a newline and six spaces, the width of the two full-width characters
    // of the label before it, so the next usage and the fixed lines after the loop line up under
    // the first.
    for (const auto &c : commands) text += QStringLiteral("zendrik-cli ") + c->usage() + QStringLiteral("\n      ");
    text += QStringLiteral("zendrik-cli 子命令 --help（只显示该子命令的帮助）\n"
                           "      zendrik-cli --help | --version\n");
    for (const auto &c : commands) text += u'\n' + c->name() + QStringLiteral(" 子命令：") + c->description();
    return text + u'\n' + DatabaseCommand::databasePlace();
}

int run(const QStringList &args, QTextStream &out, QTextStream &err) {
    const QString name = args.value(0);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        out << help();
        return 0;
    }
    // Names compare exactly. args.mid(1) drops only the subcommand's name, so the command sees
    // just its own options and arguments.
    for (const auto &c : all())
        if (c->name() == name) return c->execute(args.mid(1), out, err);
    // An empty name means no arguments at all. Both this and an unknown name exit with 2, the
    // usage-error code the subcommands also use.
    err << (name.isEmpty() ? QStringLiteral("缺少子命令") : QStringLiteral("未知子命令：%1").arg(name)) << '\n'
        << QStringLiteral("用法：zendrik-cli search|rates|tax|suggest|import [选项]；详见 zendrik-cli --help") << '\n';
    return 2;
}

} // namespace CliCommands
