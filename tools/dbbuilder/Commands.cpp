#include "dbbuilder/Commands.h"

#include "data/AppError.h"
#include "data/CaseOrder.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "data/InventedData.h"
#include "data/StoreConfig.h"
#include "data/Transaction.h"
#include "dbbuilder/BuilderDatabase.h"
#include "dbbuilder/ServerCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace Builder {

namespace {

// The journal files SQLite keeps beside a database file.
void removeJournals(const QString &path) {
    for (const char *suffix : {"-wal", "-shm", "-journal"}) QFile::remove(path + suffix);
}

// A database file and its journal files.
void removeDatabaseFiles(const QString &path) {
    QFile::remove(path);
    removeJournals(path);
}

// Copies the log of an open database into it and removes it; SQLITE_BUSY while another
// connection has the file open. That is refused at once, not waited for: a search or the
// window's own reading is given a few seconds to end.
int leaveLog(sqlite3 *db) {
    for (int tries = 0;; ++tries) {
        QByteArray mode;
        const int rc = sqlite3_exec(
            db, "pragma journal_mode=delete",
            [](void *out, int, char **values, char **) {
                *static_cast<QByteArray *>(out) = values[0];
                return 0;
            },
            &mode, nullptr);
        if (rc == SQLITE_OK && mode != "delete") return SQLITE_READONLY; // a file it may not change
        if (rc != SQLITE_BUSY || tries == 30) return rc;
        sqlite3_sleep(100);
    }
}

// The database at `path` for this program alone, until it is closed: no log left beside it and
// an exclusive lock on it. Null when the file is no database anyone could be using.
sqlite3 *takeAlone(const QString &path) {
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    if (rc == SQLITE_OK) rc = leaveLog(db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return db;
    sqlite3_close(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw AppError(QStringLiteral("%1 正被其他程序使用，没有替换；请关闭使用它的程序后再试").arg(path));
    if (rc == SQLITE_READONLY) throw AppError(QStringLiteral("%1：没有修改它的权限，没有替换").arg(path));
    return nullptr;
}

// Puts the file `temp` in the place of the database at `path`. A log of the old database left
// beside the new file would be replayed into it by the next opening and corrupt it: the old
// database gives up its log first, and nobody may open it until the new file is in its place.
void replaceDatabase(const QString &temp, const QString &path) {
    sqlite3 *old = QFileInfo::exists(path) ? takeAlone(path) : nullptr;
    // Under the lock no log of the old file is in use; without a database, a log is nobody's.
    removeJournals(path);
    const bool moved = ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
    sqlite3_close(old); // the old file's lock ends with it; nothing of it was written
    if (!moved) {
        removeDatabaseFiles(temp);
        throw AppError(QStringLiteral("%1：无法把新数据库移到位").arg(path));
    }
}

// Decides whether a command writing a new file at `path` goes ahead.
bool mayWrite(const QString &path, Existing existing) {
    if (!QFileInfo::exists(path)) return true;
    switch (existing) {
    case Existing::Keep:
        return false;
    case Existing::Replace:
        return true;
    case Existing::Refuse:
        break;
    }
    throw AppError(QStringLiteral("%1 已经存在；要替换它请加 --force").arg(path));
}

// Builds a new database in a temporary file beside `path` and moves it into place only when
// every step succeeded, so a failure never leaves a half-built file under the real name.
void buildFresh(const QString &path, const std::function<void(BuilderDatabase &)> &build) {
    const QString temp = path + QStringLiteral(".building");
    removeDatabaseFiles(temp);
    try {
        BuilderDatabase db(temp);
        // Only the temporary file is at risk while it is built, so no journal is kept.
        db.exec(QStringLiteral("pragma journal_mode=off"));
        db.exec(QStringLiteral("pragma synchronous=off"));
        db.createTables();
        Transaction rows(db.handle());
        build(db);
        rows.commit();
        db.createIndexes();
        db.exec(QStringLiteral("pragma synchronous=full"));
        db.finish();
    } catch (...) {
        removeDatabaseFiles(temp);
        throw;
    }
    replaceDatabase(temp, path);
}

// A database built as a file in a temporary folder of its own, removed afterwards; its path
// goes to `then`.
void buildTemporary(const std::function<void(BuilderDatabase &)> &build,
                    const std::function<void(const QString &)> &then) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zendrik-build-XXXXXX"));
    if (!dir.isValid()) throw AppError(QStringLiteral("无法创建临时文件夹"));
    const QString file = dir.filePath(QStringLiteral("quorvel.mdb"));
    buildFresh(file, build);
    then(file);
}

// Builds a new database at `path`: a file, or the server a configuration names. On a server the
// rows are built once as a file and copied over (the tables made there, the rows written, the
// indexes built after them), so both stores get the same rows in the same order.
bool buildAt(const QString &path, Existing existing, const std::function<void(BuilderDatabase &)> &build) {
    if (StoreConfig::namesConfig(path)) {
        if (existing == Existing::Keep && ServerCopy::hasTables(path)) return false;
        buildTemporary(build,
                       [&](const QString &file) { ServerCopy::copy(file, path, existing == Existing::Replace); });
        return true;
    }
    if (!mayWrite(path, existing)) return false;
    buildFresh(path, build);
    return true;
}

// Whether the database at `path` (a file or a server) is marked as made up.
bool holdsInventedRows(const QString &path) {
    Connection connection(QStringLiteral("dbbuilder-origin"));
    connection.setConnectionString(DatabasePath::connectionStringFor(path));
    return InventedData::marked(connection);
}

// The made-up tables a load of the published tariff leaves behind, which it empties too: the
// export has no rulings, cases or news, and the made-up ones must not pass for real beside it.
QStringList inventedLeftovers(const LoadSummary &summary, bool invented, const LoadOptions &options) {
    QStringList out;
    if (!invented || !summary.tables.contains(QStringLiteral("official_hs"))) return out;
    for (const QString &t : InventedData::leftoverTables(options.keepCases))
        if (!summary.tables.contains(t)) out << t;
    return out;
}

void noteCleared(LoadSummary &summary, const QStringList &tables) {
    if (tables.isEmpty()) return;
    summary.tables << tables;
    summary.notes << QStringLiteral("已删除演示数据（%1）").arg(tables.join(QStringLiteral("、")));
}

} // namespace

QString demoDataDir() { return QStringLiteral(":/demo"); }

bool createDatabase(const QString &path, Existing existing) {
    return buildAt(path, existing, [](BuilderDatabase &) {});
}

bool buildDemo(const QString &path, Existing existing, const QString &sourceDir) {
    return buildAt(path, existing, [&](BuilderDatabase &db) {
        loadReferenceFiles(db, sourceDir);
        db.exec(QString::fromLatin1(InventedData::kMark));
    });
}

bool generateDatabase(const QString &path, const GeneratorOptions &options, Existing existing) {
    return buildAt(path, existing, [&](BuilderDatabase &db) {
        // The small tables come from the demo set: real licence documents and trade modes.
        loadReferenceFiles(db, demoDataDir(), {"licences.csv", "trade-modes.csv", "news.csv", "ads.csv"});
        generateRows(db, options);
        db.exec(QString::fromLatin1(InventedData::kMark));
    });
}

LoadSummary loadDatabase(const QString &path, const QString &dir, const LoadOptions &options) {
    LoadSummary summary;
    const auto load = [&](BuilderDatabase &db) { summary = loadReferenceFiles(db, dir); };
    if (StoreConfig::namesConfig(path)) {
        if (!ServerCopy::hasTables(path)) {
            buildAt(path, Existing::Refuse, load);
            return summary;
        }
        // A server in use keeps its other tables (the cases declarants imported among them),
        // unless they are made up: the new file's empty tables replace those.
        const bool invented = holdsInventedRows(path);
        buildTemporary(load, [&](const QString &file) {
            noteCleared(summary, inventedLeftovers(summary, invented, options));
            ServerCopy::replaceRows(file, path, summary.tables);
        });
        return summary;
    }
    if (!QFileInfo::exists(path)) {
        buildFresh(path, load);
        return summary;
    }
    const bool invented = holdsInventedRows(path);
    BuilderDatabase db(path);
    {
        Transaction rows(db.handle());
        summary = loadReferenceFiles(db, dir);
        const QStringList cleared = inventedLeftovers(summary, invented, options);
        for (const QString &t : cleared) db.exec(QStringLiteral("delete from %1").arg(t));
        // The emptied case table's order starts again.
        if (cleared.contains(QStringLiteral("case_hs"))) CaseOrder::cluster(db.handle());
        noteCleared(summary, cleared);
        rows.commit();
    }
    db.finish();
    return summary;
}

void clusterDatabase(const QString &path) {
    if (!QFileInfo::exists(path)) throw AppError(QStringLiteral("%1：文件不存在").arg(path));
    BuilderDatabase db(path);
    {
        Transaction rows(db.handle());
        CaseOrder::cluster(db.handle());
        rows.commit();
    }
    db.finish();
}

} // namespace Builder
