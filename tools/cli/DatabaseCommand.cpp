/*
 * Adds the --db option and a final run that every database subcommand goes through. beforeOpening
 * may end the run early. Otherwise a Connection named "cli" is opened from db_, and runOn does the
 * work. AppError from opening or from runOn, and WriteFailed from runOn, all become exit 2.
 */
#include "cli/DatabaseCommand.h"

#include "data/AppError.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"

#include <QTextStream>

DatabaseCommand::DatabaseCommand(QString name) : Command(std::move(name)) {
    // Each --db overwrites db_, so the last one given wins. Without it, db_ stays empty.
    addOption(QStringLiteral("--db"), [this](const QString &v) {
        db_ = v;
        return QString();
    });
}

QString DatabaseCommand::help() const { return Command::help() + u'\n' + databasePlace(); }

QString DatabaseCommand::databasePlace() {
    return QStringLiteral("--db 路径：一个文件夹（其中的 quorvel.mdb）、一个数据库文件（如 my.mdb），\n"
                          "或数据库服务器的配置文件（zendrik.conf，以 .conf 结尾）。\n"
                          "未给 --db 时：有配置文件 ~/.config/zendrik/zendrik.conf（或程序所在文件夹中的 "
                          "zendrik.conf）时用它指定的服务器；\n"
                          "否则程序所在文件夹中有 quorvel.mdb 时用它；否则用用户数据文件夹\n"
                          "$XDG_DATA_HOME/zendrik/quorvel.mdb（默认 ~/.local/share/zendrik/quorvel.mdb），\n"
                          "首次使用时从安装的只读副本（<程序文件夹>/../share/zendrik/quorvel.mdb）复制过去。\n");
}

int DatabaseCommand::beforeOpening(QTextStream &) { return -1; }

int DatabaseCommand::run(QTextStream &out, QTextStream &err) {
    // Any code of 0 or more ends the run without opening the database; the default of -1 goes on.
    if (const int code = beforeOpening(err); code >= 0) return code;
    Connection connection(QStringLiteral("cli"));
    connection.setConnectionString(DatabasePath::connectionStringFor(db_));
    try {
        connection.ensureOpen();
    } catch (const AppError &e) {
        // notDone's text follows the open failure's message; it adds nothing when a subcommand
        // does not override it.
        err << e.message() << '\n' << notDone();
        return 2;
    }
    try {
        return runOn(connection, out, err);
    } catch (const AppError &e) {
        out.flush(); // what was printed stays before the message
        err << e.message() << '\n';
        return 2;
    } catch (const CliOutput::WriteFailed &) {
        return 2; // the program reports the stream's failure
    }
}
