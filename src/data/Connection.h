#pragma once
#include "data/Store.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <memory>

struct sqlite3;
class StoreEngine;

// One window's connection to the lookup database. Assigning the connection string touches
// nothing; the first statement opens the file. The file is never created: a missing file is an
// error, as is a file that is not a database. A connection string naming a configuration file
// (StoreConfig) connects to the database server it names instead.
class Connection {
public:
    explicit Connection(const QString &ownerName);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &text);
    const QString &connectionString() const { return connectionString_; }

    void ensureOpen(); // throws AppError with the reason
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    // The SQLite file's handle, for work only a file has (the builder's); null while closed and on a
    // server.
    sqlite3 *handle() const;
    const QString &name() const { return name_; }
    // After a failed statement on a server: whether the connection is gone (then it is closed,
    // and the next statement connects again).
    bool dropIfLost();
    // Throws a failed statement's error as the user reads it (a server's in Chinese, saying what
    // to check); a connection found lost is closed first and said to be lost.
    [[noreturn]] void fail(const QSqlError &error);
    // The engine of the store the database is kept in (opening it when closed): its writes,
    // transactions, row streams and readers. Throws AppError when it cannot open.
    std::shared_ptr<StoreEngine> engine();
    // The store the database is kept in, as found when it opened (opening it when closed):
    // what statements are written for. Throws AppError when it cannot open.
    std::shared_ptr<const Store> store();
    // The first column of the statement's first row as a number; -1 when it fails or is Null.
    qint64 number(const Statement &statement);
    // The address a second, read-only connection opens the same file by (as this one opened it,
    // never for writing); empty while closed.
    QString readerAddress() const;

private:
    void useDriver(const QString &driver);
    void openServer(const QString &configFile);

    QString name_;
    QString connectionString_;
    std::shared_ptr<const Store> store_;
    // Kept after close() for what still holds it (a transaction rolling back); replaced by the
    // next open.
    std::shared_ptr<StoreEngine> engine_;
    QString openFile_; // the file while open
    QString openedWith_; // the parameters it opened with
};
