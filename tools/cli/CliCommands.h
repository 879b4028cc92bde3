#pragma once
#include <QStringList>

class QTextStream;

// zendrik-cli's subcommands by name: search, rates, tax, suggest, import.
namespace CliCommands {
// Runs the subcommand the first argument names with the rest; the process's exit code. --help
// (or -h) alone prints the program's help.
int run(const QStringList &args, QTextStream &out, QTextStream &err);
// The program's help: every subcommand's usage and description, and where the database is.
QString help();
} // namespace CliCommands
