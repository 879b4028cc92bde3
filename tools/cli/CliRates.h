#pragma once
#include "cli/DatabaseCommand.h"

// The rates subcommand: every published rate of one code, the lowest that applies to goods of
// an origin marked, and the one-line summary the rates window shows.
//   rates CODE [--origin COUNTRY] [--format text|csv|json] [--db FOLDER|FILE|zendrik.conf]
// Exit codes as the search has them: 0 rates printed, 1 the code has none (or the database
// keeps no rate data), 2 trouble (usage, database, output).
class CliRates : public DatabaseCommand {
public:
    CliRates();
    QString usage() const override;
    QString description() const override;
    // The lines that refuse an origin the database does not offer, ending in a line break; empty
    // for a known origin or none.
    static QString unknownOrigin(const QString &origin, const QStringList &origins);

private:
    QString takeArgument(const QString &argument) override;
    QString check() override;
    int runOn(Connection &connection, QTextStream &out, QTextStream &err) override;

    QString code_, origin_;
    bool haveCode_ = false;
    CliOutput::Format format_ = CliOutput::Format::Text;
};
