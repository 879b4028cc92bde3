#pragma once
#include "cli/DatabaseCommand.h"
#include "search/SearchTables.h"

// The search subcommand: runs the window's search statements and prints the results with the
// grids' display text (see CliOutput for the formats).
//   search [--code PREFIX] [--name FRAGMENT] [--table tariff|rulings|cases]
//          [--format text|csv|json] [--csv] [--db FOLDER|FILE|zendrik.conf]
// Exit codes as grep has them: 0 rows found, 1 none found, 2 trouble (usage, database, output).
class CliSearch : public DatabaseCommand {
public:
    CliSearch();
    QString usage() const override;
    QString description() const override;

private:
    QString check() override;
    int runOn(Connection &connection, QTextStream &out, QTextStream &err) override;

    QString code_, name_;
    QList<SearchTables::Table> tables_{std::begin(SearchTables::kAll), std::end(SearchTables::kAll)};
    CliOutput::Format format_ = CliOutput::Format::Text;
};
