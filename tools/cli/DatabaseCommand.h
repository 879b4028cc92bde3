#pragma once
#include "cli/Command.h"

class Connection;

// A command that works on the lookup database: --db names it (a folder, a file or a server's
// configuration file; where the program looks when absent). The database is opened once, before
// the command's own work; a failure to open it or an error the work raises is its message on
// stderr and exit 2, whichever command it is.
class DatabaseCommand : public Command {
public:
    explicit DatabaseCommand(QString name);
    // The command's help and where the database is looked for.
    QString help() const override;
    // Where the database is looked for without --db, for every command's help.
    static QString databasePlace();

protected:
    // What can be told before the database opens (the files an import is given); -1 goes on.
    virtual int beforeOpening(QTextStream &err);
    // The command's work on the open database; the exit code. AppError may leave it.
    virtual int runOn(Connection &connection, QTextStream &out, QTextStream &err) = 0;
    // Said after the message of a failure to open the database (what was not done), or nothing.
    virtual QString notDone() const { return {}; }

private:
    int run(QTextStream &out, QTextStream &err) final;

    QString db_;
};
