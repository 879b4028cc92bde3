/*
 * Builds an empty lookup store for one test, either a TestDatabase file or a new database on the
 * test server, where the server schema is run and the database is named in a configuration file
 * inside configDir_. When a server cannot be had, the constructor records the reason in
 * unavailable_ instead of failing, so tests check it first. After that, connectionString, exec and
 * caseRows each choose file or server by whether file_ is set.
 */
#include "support/StoreFixture.h"

#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "data/ServerSchema.h"
#include "data/StoreConfig.h"
#include "support/PgServer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

StoreFixture::StoreFixture(StoreKind store) : store_(store) {
    if (store == StoreKind::File) {
        file_ = std::make_unique<TestDatabase>();
        return;
    }
    // On every unavailable path database_ and config_ stay empty and no schema statements run.
    unavailable_ = PgServer::unavailable();
    if (!unavailable_.isEmpty()) return;
    database_ = PgServer::createDatabase();
    if (database_.isEmpty()) {
        unavailable_ = QStringLiteral("no database could be created on the test server");
        return;
    }
    config_ = PgServer::writeConfig(configDir_.path(), database_);
    exec(ServerSchema::createStatements());
}

QString StoreFixture::connectionString() const {
    return file_ ? DatabasePath::connectionString(file_->dir()) : StoreConfig::connectionString(config_);
}

QString StoreFixture::place() const { return DatabasePath::placeOf(connectionString()); }

void StoreFixture::exec(const QStringList &statements) {
    if (file_) {
        file_->exec(statements);
        return;
    }
    // A non-empty error string from the server fails the test; the statements that ran before it
    // are not undone here.
    const QString error = PgServer::exec(database_, statements);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The reader opens its own connection from connectionString, so it sees only what has been
// committed to the store, not what is pending on the program's connection.
QStringList StoreFixture::caseRows() const {
    Connection reader(QStringLiteral("case-rows-reader"));
    reader.setConnectionString(connectionString());
    reader.ensureOpen();
    QSqlQuery q(reader.database());
    EXPECT_TRUE(q.exec(QStringLiteral(
        "select id, name, code, spec, update_date, input_date, state, source from case_hs order by id")));
    QStringList out;
    while (q.next()) {
        QStringList columns;
        for (int c = 0; c < q.record().count(); ++c)
            columns << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        out << columns.join(u'|');
    }
    return out;
}
