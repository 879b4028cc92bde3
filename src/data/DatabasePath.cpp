/*
 * Finds the folder and file of the lookup database and builds or takes apart its connection
 * strings. executableDir, which tests may pin, anchors every lookup. databaseDir prefers the file
 * beside the executable; failing that, it uses a copy in the user's folder, seeded from the
 * installed read-only copy. connectionString wraps the resulting path between the two fixed
 * pieces, and dataSource reads it back out. A server configuration from StoreConfig takes
 * precedence wherever one is named or configured.
 */
#include "data/DatabasePath.h"

#include "data/StoreConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A function-local static is set up on first use; empty means not pinned.
QString &pinnedDir() {
    static QString dir;
    return dir;
}

const QString kDatabaseName = QStringLiteral("quorvel.mdb");

// Copies the installed database into the user's folder through a temporary name, so an
// interrupted copy never leaves a partial database under the real name. The copy keeps the
// installed file's read-only mode; the user's own copy must be writable for the import.
void seedUserCopy(const QString &installed, const QString &userDir) {
    const QString target = userDir + kDatabaseName;
    const QString temp = target + QStringLiteral(".seeding");
    QDir().mkpath(userDir);
    // A temporary left by an interrupted copy is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(temp);
    // When the copy fails, nothing appears under the real name, and databaseDir still returns the
    // user folder, where the file is then reported missing.
    if (!QFile::copy(installed, temp)) return;
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // When the rename fails, for instance because the target appeared meanwhile, the temporary is
    // dropped rather than left behind.
    if (!QFile::rename(temp, target)) QFile::remove(temp);
}
} // namespace

namespace DatabasePath {

QString executableDir() {
    if (!pinnedDir().isEmpty()) return pinnedDir();
    QString dir = QCoreApplication::applicationDirPath();
    // applicationDirPath has no trailing separator; adding one lets callers append a file name
    // directly.
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

void setExecutableDir(const QString &dirWithSeparator) {
    QString dir = dirWithSeparator;
    // An empty argument stays empty, which unpins the folder so executableDir falls back to the
    // application's folder.
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    pinnedDir() = dir;
}

QString databaseFile(const QString &exeDir) { return exeDir + QStringLiteral("\\quorvel.mdb").replace(u'\\', u'/'); }

QString connectionString(const QString &exeDir) {
    return QLatin1String(kProviderPiece) + databaseFile(exeDir) + QLatin1String(kSecurityPiece);
}

QString lookupConnectionString() {
    // A configured server replaces the file.
    const QString config = StoreConfig::configFile();
    return config.isEmpty() ? connectionString(databaseDir()) : StoreConfig::connectionString(config);
}

QString connectionStringFor(const QString &place) {
    if (place.isEmpty()) return lookupConnectionString();
    if (StoreConfig::namesConfig(place)) return StoreConfig::connectionString(place);
    // A folder gains a trailing separator so the join in databaseFile works: "/data" becomes
    // "/data/", then "/data//quorvel.mdb".
    if (QFileInfo(place).isDir()) return connectionString(place.endsWith(u'/') ? place : place + u'/');
    // Any other text is taken as the database file's path as given, whether or not it exists.
    return QLatin1String(kProviderPiece) + place + QLatin1String(kSecurityPiece);
}

QString placeOf(const QString &connectionString) {
    const QString config = StoreConfig::fileOf(connectionString);
    // A configuration-file connection string is recognized first; otherwise its Data Source value
    // is the place.
    return config.isEmpty() ? dataSource(connectionString) : config;
}

QString installedDataDir() { return QDir::cleanPath(executableDir() + QStringLiteral("../share/zendrik")) + u'/'; }

QString userDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zendrik/");
}

QString databaseDir() {
    const QString exeDir = executableDir();
    if (QFileInfo::exists(exeDir + kDatabaseName)) return exeDir;
    const QString installed = installedDataDir() + kDatabaseName;
    if (!QFileInfo::exists(installed)) return exeDir;
    const QString userDir = userDataDir();
    // The copy is seeded only when the user has none, so an existing user copy is never replaced
    // by the installed one.
    if (!QFileInfo::exists(userDir + kDatabaseName)) seedUserCopy(installed, userDir);
    return userDir;
}

QString dataSource(const QString &connectionString) {
    const QString key = QStringLiteral("Data Source=");
    const qsizetype start = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (start < 0) return {};
    const qsizetype from = start + key.size();
    // The path runs to the fixed last piece where there is one, so a folder may hold ';'.
    const QString last = QLatin1String(kSecurityPiece);
    // For example, "...Data Source=/a;b/quorvel.mdb;Persist Security Info=False" ends at the fixed
    // piece and yields "/a;b/quorvel.mdb". The size check stops the piece from overlapping the
    // key. Without the piece, the value stops at the first ';', or runs to the end when there is
    // none.
    const qsizetype end = connectionString.endsWith(last) && connectionString.size() - last.size() >= from
                              ? connectionString.size() - last.size()
                              : connectionString.indexOf(u';', from);
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}

QString besideExecutable(const QString &relativeWindowsPath) {
    QString rel = relativeWindowsPath;
    rel.replace(u'\\', u'/');
    const QString beside = executableDir() + rel;
    const QString installed = installedDataDir() + rel;
    // The installed file is chosen only when nothing is beside the executable and the installed
    // one exists; otherwise the beside path is returned even if missing, so any error names it.
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

} // namespace DatabasePath
