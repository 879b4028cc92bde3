#pragma once
#include "cli/CliOutput.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

// A subcommand of zendrik-cli: its name, its own help, its options read one way, its run. A usage
// error (an unknown option, a missing value) exits 2 with the problem and the usage line on
// stderr; --help prints the command's own help and exits 0. After "--" every argument is a
// positional one.
class Command {
public:
    explicit Command(QString name) : name_(std::move(name)) {}
    virtual ~Command() = default;
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    const QString &name() const { return name_; }
    // The usage line without "用法：zendrik-cli " ("search [--code 编码] ...").
    virtual QString usage() const = 0;
    // What it does, its options and its exit codes.
    virtual QString description() const = 0;
    // Its own help: the usage line, then the description.
    virtual QString help() const;
    // Reads the arguments after the command's name and runs; the process's exit code.
    int execute(const QStringList &args, QTextStream &out, QTextStream &err);

protected:
    // An option with a value: `take` answers a problem with it, or nothing.
    void addOption(const QString &option, std::function<QString(const QString &value)> take);
    // An option without a value.
    void addFlag(const QString &flag, std::function<void()> set);
    // --format text|csv|json into `format`.
    void addFormatOption(CliOutput::Format &format);
    // An argument that is no option; the default refuses it.
    virtual QString takeArgument(const QString &argument);
    // After the last argument: what is missing, or nothing.
    virtual QString check() { return {}; }
    virtual int run(QTextStream &out, QTextStream &err) = 0;

private:
    // Reads the arguments; returns the first problem. Sets `help` at --help, which ends the reading.
    QString parse(const QStringList &args, bool &help);

    QString name_;
    QHash<QString, std::function<QString(const QString &)>> options_;
    QHash<QString, std::function<void()>> flags_;
};
