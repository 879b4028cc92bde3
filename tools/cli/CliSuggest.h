#pragma once
#include "cli/DatabaseCommand.h"

// The suggest subcommand: the tariff lines that best fit a goods description, as the window's
// description search ranks them.
//   suggest DESCRIPTION [--top N] [--format text|csv|json] [--db FOLDER|FILE|zendrik.conf]
// Exit codes: 0 lines printed, 1 nothing fits, 2 trouble (usage, database, output).
class CliSuggest : public DatabaseCommand {
public:
    CliSuggest();
    QString usage() const override;
    QString description() const override;

private:
    QString takeArgument(const QString &argument) override;
    QString check() override;
    int runOn(Connection &connection, QTextStream &out, QTextStream &err) override;

    QString description_;
    bool haveDescription_ = false;
    int top_ = 10;
    CliOutput::Format format_ = CliOutput::Format::Text;
};
