#pragma once
#include <QString>

// Which store the program works on. Without a configuration file it is the SQLite file, as
// always. A team shares one database server instead: a file zendrik.conf, looked for in the
// user's configuration folder ($XDG_CONFIG_HOME/zendrik/, ~/.config/zendrik/ by default) and
// then beside the executable, names it:
//
//     [server]
//     host=db.office.lan
//     port=5432
//     database=zendrik
//     user=wang
//
// host may be a socket folder (/run/postgresql); port (1 to 65535) is optional. Instead of host
// and database, service=NAME names an entry of the user's ~/.pg_service.conf.
// connect_timeout=SECONDS (1 to 3600, 5 by default) bounds how long an unreachable server keeps
// the program waiting. lock_timeout=SECONDS (1 to 86400, 30 by default) bounds how long a write
// (an import, a feed refresh) waits while another desk writes, and how long any statement, a
// search too, waits for a table another program keeps locked; past it the statement stops with a
// message and changes nothing.
//
// The file is read strictly, so that a mistyped name does not quietly leave a default in force:
// names of sections and settings in any case, '#' or ';' starts a comment line, and an unknown
// section or setting, a setting given twice or a number out of range is refused with its line.
//
// The password is never in this file: the server's client library finds it in ~/.pgpass (or
// the file PGPASSFILE names), in the service's entry or in PGPASSWORD. A file with a password
// setting, in any section, is refused.
namespace StoreConfig {
struct Server {
    QString host;
    int port = 0; // 0: the client library's default
    QString database;
    QString user;
    QString service;
    int connectTimeout = 5;
    int lockTimeout = 30;
    // The options the client library reads besides host, port, database and user.
    QString connectOptions() const;
    // "PostgreSQL db on host:port as user", for the About window and the version text.
    QString describe() const;
};

// The configuration file in use; empty when there is none (the SQLite file is used).
QString configFile();
// Whether a path given where a database goes (a tool's argument) names a configuration file
// (zendrik.conf, or any name ending in .conf) rather than a database file or folder.
bool namesConfig(const QString &path);
// The connection string of a configured server: a provider piece and the file it comes from.
QString connectionString(const QString &file);
// The file named by a server's connection string; empty for the SQLite file's.
QString fileOf(const QString &connectionString);
// Which store the program uses, for the About window and the version text: "PostgreSQL ..." as
// the configuration names it (or why the configuration cannot be used), or "SQLite <file>".
QString inUse();
// Reads a configuration file; throws AppError with the reason when it cannot be used.
Server read(const QString &file);
} // namespace StoreConfig
