#pragma once
#include "cli/DatabaseCommand.h"
#include "rates/TaxCalculator.h"

// The tax subcommand: what goods of one code and origin pay at import, step by step, as the
// calculator window shows it.
//   tax CODE --value V [--origin COUNTRY] [--currency-rate R] [--quantity N] [--quantity2 N]
//       [--format text|csv|json] [--db FOLDER|FILE|zendrik.conf]
// Exit codes as the other subcommands have them: 0 every tax worked out, 1 some could not be
// (each says why) or the code has nothing to work with, 2 trouble (usage, database, output).
class CliTax : public DatabaseCommand {
public:
    CliTax();
    QString usage() const override;
    QString description() const override;

private:
    QString takeArgument(const QString &argument) override;
    QString check() override;
    int runOn(Connection &connection, QTextStream &out, QTextStream &err) override;
    // A number option: its value as typed goes to `set`.
    void addNumber(const QString &option, std::function<void(double)> set);

    QString code_;
    bool haveCode_ = false;
    TaxCalculator::Input input_;
    bool haveValue_ = false;
    CliOutput::Format format_ = CliOutput::Format::Text;
};
