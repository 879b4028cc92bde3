#pragma once
#include <QStringList>

class QTextStream;

// The tax subcommand: what goods of one code and origin pay at import, step by step, as the
// calculator window shows it.
//   tax CODE --value V [--origin COUNTRY] [--currency-rate R] [--quantity N] [--quantity2 N]
//       [--format text|csv|json] [--db FOLDER|FILE|zendrik.conf]
// Exit codes as the other subcommands have them: 0 every tax worked out, 1 some could not be
// (each says why) or the code has nothing to work with, 2 trouble (usage, database, output).
namespace CliTax {
int run(const QStringList &options, QTextStream &out, QTextStream &err);
} // namespace CliTax
