#pragma once
#include "cli/DatabaseCommand.h"

// The import subcommand: update files into the case table without a window, by the import core
// the window's 数据更新 runs, on the SQLite file or a database server.
//   import FILE... [--db FOLDER|FILE|zendrik.conf]
// Files go in in the order given. The first file refused stops the run: a later file's newer
// dates would make the refused file's records look old once it is mended, and they would be
// skipped. Exit codes: 0 every file imported, 1 a file refused (nothing of it written),
// 2 trouble (usage, a file missing, the database or a write to it).
class CliImport : public DatabaseCommand {
public:
    CliImport();
    QString usage() const override;
    QString description() const override;

private:
    QString takeArgument(const QString &argument) override;
    QString check() override;
    int beforeOpening(QTextStream &err) override;
    int runOn(Connection &connection, QTextStream &out, QTextStream &err) override;
    QString notDone() const override;

    QStringList files_;
};
