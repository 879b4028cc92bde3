// What an import leaves when it is cut short, run as the real command line: killed with SIGKILL
// while it writes its log and while it copies the log into the file, or stopped by a full disk.
// The next opening by the program finds a sound database with every row committed before, and
// the file's records all there or none; an import that said it imported is never undone. Two
// imports started together on one file never skip a file as old without saying so. The builder
// replaces a database only when nobody uses it, and leaves no log of the old file beside the new.
#include "data/AppError.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "data/Transaction.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 10000;

QString tool(const char *name) { return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name); }

struct Finished {
    int code = -1;
    QString out, err;
};

Finished run(const char *program, const QStringList &args) {
    QProcess p;
    p.start(tool(program), args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program;
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

qint64 sizeOf(const QString &file) {
    struct stat s {};
    return ::stat(QFile::encodeName(file).constData(), &s) == 0 ? qint64(s.st_size) : 0;
}

void copyFile(const QString &from, const QString &to) {
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// What the program finds in a database: its cases, a digest of the cases up to an id (those
// committed before), and SQLite's integrity check, or the message opening failed with.
struct Contents {
    qint64 cases = -1;
    qint64 largestId = -1;
    QString kept;
    QString integrity;
};

Contents contentsOf(const QString &file, qint64 keptUpToId) {
    Connection connection(QStringLiteral("recovered"));
    connection.setConnectionString(DatabasePath::connectionStringFor(file));
    Contents c;
    try {
        connection.ensureOpen();
    } catch (const AppError &e) {
        c.integrity = e.message();
        return c;
    }
    QSqlQuery q(connection.database());
    if (q.exec(QStringLiteral("select count(*), max(id) from case_hs")) && q.next()) {
        c.cases = q.value(0).toLongLong();
        c.largestId = q.value(1).toLongLong();
    }
    q.prepare(QStringLiteral("select count(*), sum(id), sum(length(name) + length(spec)), max(update_date), "
                             "count(distinct code) from case_hs where id <= ?"));
    q.addBindValue(keptUpToId);
    if (q.exec() && q.next())
        for (int i = 0; i < 5; ++i) c.kept += q.value(i).toString() + u'|';
    c.integrity =
        q.exec(QStringLiteral("pragma integrity_check")) && q.next() ? q.value(0).toString() : q.lastError().text();
    return c;
}

// A demo database holding a first month's update, and the next months' update files.
class CrashRecovery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString base = dir_->filePath(QStringLiteral("base.mdb"));
        ASSERT_EQ(run("zendrik-dbbuilder", {"demo", base}).code, 0);
        const Finished made = run("zendrik-dbbuilder", {"updates", base, dir_->filePath(QStringLiteral("u")), "--files",
                                                        "3", "--records", QString::number(kRecords)});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        const Finished first = run("zendrik-cli", {"import", update(1), "--db", base});
        ASSERT_EQ(first.code, 0) << first.err.toStdString();
        before_ = new Contents(contentsOf(base, std::numeric_limits<qint64>::max()));
        ASSERT_EQ(before_->integrity, QStringLiteral("ok"));
        ASSERT_FALSE(QFile::exists(base + QStringLiteral("-wal")));
        baseSize_ = sizeOf(base);
    }
    static void TearDownTestSuite() {
        delete before_;
        delete dir_;
    }
    void SetUp() override {
        if (!dir_ || !before_) GTEST_SKIP() << "the fixture could not be built";
    }

    static QString base() { return dir_->filePath(QStringLiteral("base.mdb")); }
    static QString update(int month) { return dir_->filePath(QStringLiteral("u/update0%1.xml").arg(month)); }
    // Every case before the import: the demo's and the first month's, ids 1 to this.
    static qint64 keptIds() { return before_->largestId; }

    // The file after a cut-short import of the second month, opened by the program.
    void expectAllOrNothing(const QString &file, const char *what) {
        const Contents now = contentsOf(file, keptIds());
        EXPECT_EQ(now.integrity, QStringLiteral("ok")) << what;
        EXPECT_EQ(now.kept, contentsOf(base(), keptIds()).kept) << what << ": rows committed before were changed";
        EXPECT_TRUE(now.cases == before_->cases || now.cases == before_->cases + kRecords)
            << what << ": " << now.cases << " cases, " << before_->cases << " before";
    }

    static QTemporaryDir *dir_;
    static Contents *before_;
    static qint64 baseSize_;
};

QTemporaryDir *CrashRecovery::dir_ = nullptr;
Contents *CrashRecovery::before_ = nullptr;
qint64 CrashRecovery::baseSize_ = 0;

// The import is killed when its log or the database file has grown past a mark: while the log
// is written (before and during the commit) and while the checkpoint after the commit copies
// the log into the file. A chmod after the crash changes nothing. The program's next search
// recovers the file, and the import run again ends with every record in.
TEST_F(CrashRecovery, AnImportKilledAtAnyPointKeepsAllOrNothing) {
    enum Watch { Log, File };
    struct Point {
        const char *what;
        Watch watch;
        qint64 bytes; // of the log, or the file's growth
        bool chmodAfter;
    } points[] = {
        {"the log begun", Log, 1, false},
        {"most of the log written", Log, 2 << 20, false},
        {"the first page copied into the file", File, 1, false},
        {"384 KB copied into the file", File, 384 << 10, false},
        {"2 MB copied into the file", File, 2 << 20, false},
        {"copied in part, then the file's mode changed", File, 384 << 10, true},
    };
    int killedCopying = 0;
    for (const Point &point : points) {
        SCOPED_TRACE(point.what);
        QTemporaryDir place;
        const QString file = place.filePath(QStringLiteral("quorvel.mdb"));
        copyFile(base(), file);
        QProcess import;
        import.start(tool("zendrik-cli"), {"import", update(2), "--db", file});
        ASSERT_TRUE(import.waitForStarted());
        bool killed = false;
        while (!import.waitForFinished(1)) {
            const qint64 grown = point.watch == Log ? sizeOf(file + QStringLiteral("-wal")) : sizeOf(file) - baseSize_;
            if (grown >= point.bytes) {
                ::kill(pid_t(import.processId()), SIGKILL);
                killed = true;
                break;
            }
        }
        import.waitForFinished(30000);
        if (killed && point.watch == File) ++killedCopying;
        if (point.chmodAfter) {
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        }

        // The first opening after the crash is the program's, as a user's next search.
        const Finished search = run("zendrik-cli", {"search", "--name", "牛", "--table", "cases", "--db", file});
        EXPECT_TRUE(search.code == 0 || search.code == 1) << search.err.toStdString();
        EXPECT_EQ(search.err, QString()) << "killed: " << killed;
        expectAllOrNothing(file, point.what);
        EXPECT_TRUE(QDir(place.path()).entryList({QStringLiteral("*foreign*")}).isEmpty());

        const Finished again = run("zendrik-cli", {"import", update(2), "--db", file});
        EXPECT_EQ(again.code, 0) << again.err.toStdString();
        const Contents done = contentsOf(file, keptIds());
        EXPECT_EQ(done.cases, before_->cases + kRecords);
        EXPECT_EQ(done.integrity, QStringLiteral("ok"));
    }
    // A loaded machine may let the import finish before the poll sees a mark; not every time.
    EXPECT_GE(killedCopying, 2) << "too few kills landed in the checkpoint to tell anything";
}

// The mount command for a small tmpfs: as root in a mount namespace of its own, or in a user
// namespace as root there; empty when neither may mount.
QStringList namespaceCommand() {
    const QString probe = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\"");
    QTemporaryDir mnt;
    for (const QStringList &command : {QStringList{"-m"}, QStringList{"-r", "-m"}})
        if (QProcess::execute(QStringLiteral("unshare"), command + QStringList{"sh", "-c", probe, "sh", mnt.path()}) ==
            0)
            return command;
    return {};
}

// The disk fills part-way: while the log is written (the import stops with a message and keeps
// nothing), or once it is committed, while the checkpoint copies it (the import said it imported:
// every record stays). Once room is freed, the program's next opening finds a sound database.
TEST_F(CrashRecovery, AFullDiskStopsTheImportCleanly) {
    const QStringList unshare = namespaceCommand();
    if (unshare.isEmpty())
        GTEST_SKIP() << "cannot mount a small tmpfs: neither root nor user namespaces (unshare -rm) are allowed";
    // The steps inside the namespace, whose mounts end with it: a disk of the given size holding the
    // database, the import, the room freed, the program's search, the files copied out.
    const QString script = QStringLiteral(R"(mnt=$1 out=$5
mount -t tmpfs -o size="$2" tmpfs "$mnt" || exit 90
cp "$3" "$mnt/quorvel.mdb" || exit 91
"$4" import "$6" --db "$mnt/quorvel.mdb" >"$out/import.out" 2>"$out/import.err"; echo $? >"$out/import.rc"
[ -s "$mnt/quorvel.mdb-wal" ] && touch "$out/log-left"
mount -o remount,size=64m "$mnt" || exit 92
"$4" search --name 牛 --table cases --db "$mnt/quorvel.mdb" >/dev/null 2>"$out/search.err"; echo $? >"$out/search.rc"
cp "$mnt"/quorvel.mdb* "$out/" || exit 93
)");
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QStringLiteral("(missing)");
    };
    // Room beyond the database: for part of the log, for the log, and for the log and part or
    // all of the file's growth.
    int failed = 0, keptInLog = 0;
    for (qint64 room : {256 << 10, 1536 << 10, 3300 << 10, 4500 << 10, 8 << 20}) {
        SCOPED_TRACE(room);
        QTemporaryDir mnt, out;
        const int status = QProcess::execute(QStringLiteral("unshare"),
                                             unshare + QStringList{"sh", "-c", script, "sh", mnt.path(),
                                                                   QString::number((baseSize_ + room) / 1024) + "k",
                                                                   base(), tool("zendrik-cli"), out.path(), update(2)});
        ASSERT_EQ(status, 0) << "the steps in the namespace stopped";
        const int code = read(out.filePath(QStringLiteral("import.rc"))).toInt();
        const QString said = read(out.filePath(QStringLiteral("import.err")));
        const QString file = out.filePath(QStringLiteral("quorvel.mdb"));
        const Contents now = contentsOf(file, keptIds());
        EXPECT_EQ(now.integrity, QStringLiteral("ok"));
        EXPECT_EQ(now.kept, contentsOf(base(), keptIds()).kept) << "rows committed before were changed";
        EXPECT_EQ(read(out.filePath(QStringLiteral("search.rc"))), QStringLiteral("0"))
            << read(out.filePath(QStringLiteral("search.err"))).toStdString();
        if (code == 0) {
            EXPECT_TRUE(read(out.filePath(QStringLiteral("import.out"))).contains(QStringLiteral("导入 10000 条")));
            EXPECT_EQ(now.cases, before_->cases + kRecords) << "the import said it imported";
        } else {
            ++failed;
            EXPECT_EQ(code, 2);
            EXPECT_TRUE(said.contains(QStringLiteral("没有导入：")) && said.contains(QStringLiteral("磁盘已满")))
                << said.toStdString();
            EXPECT_EQ(now.cases, before_->cases) << said.toStdString();
        }
        if (code == 0 && QFile::exists(out.filePath(QStringLiteral("log-left")))) ++keptInLog;
    }
    EXPECT_EQ(failed, 2) << "the two smallest disks hold no whole log";
    EXPECT_GE(keptInLog, 1) << "no disk filled up in the checkpoint after the commit";
}

// Two imports of the command line started together on one file: one waits for the other's write
// lock. A file whose records the other's overtook while it waited is refused with a message, not
// skipped as old; an import that exits 0 took every record of its file.
TEST_F(CrashRecovery, TwoImportsStartedTogetherNeverSkipAFileUnsaid) {
    struct Case {
        const char *what;
        int first, second;
    } cases[] = {{"the same file twice", 2, 2}, {"two months", 2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        const QString file = place.filePath(QStringLiteral("quorvel.mdb"));
        copyFile(base(), file);
        // Another writer holds the lock until both imports have started.
        Connection holder(QStringLiteral("holder"));
        holder.setConnectionString(DatabasePath::connectionStringFor(file));
        std::optional<Transaction> held(std::in_place, holder);
        QProcess a, b;
        a.start(tool("zendrik-cli"), {"import", update(c.first), "--db", file});
        b.start(tool("zendrik-cli"), {"import", update(c.second), "--db", file});
        ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
        QThread::msleep(1500);
        held->commit();
        held.reset();
        holder.close();

        int imported = 0;
        for (QProcess *p : {&a, &b}) {
            ASSERT_TRUE(p->waitForFinished(60000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            const QString err = QString::fromUtf8(p->readAllStandardError());
            if (p->exitCode() == 0) {
                EXPECT_TRUE(out.contains(QStringLiteral("导入 %1 条，跳过 0 条").arg(kRecords))) << out.toStdString();
                ++imported;
            } else {
                EXPECT_EQ(p->exitCode(), 2);
                EXPECT_TRUE(err.contains(QStringLiteral("没有导入：等待写入期间，另一个导入写入了更新记录")) ||
                            err.contains(QStringLiteral("没有导入：数据库正被其他程序使用")))
                    << err.toStdString();
            }
        }
        EXPECT_GE(imported, 1);
        if (c.first == c.second) {
            EXPECT_EQ(imported, 1) << "the same records went in twice";
        }
        const Contents now = contentsOf(file, keptIds());
        EXPECT_EQ(now.cases, before_->cases + imported * kRecords);
        EXPECT_EQ(now.integrity, QStringLiteral("ok"));
    }
}

// The builder's --force replaces a database only when no program has it open (it would go on
// writing a log beside the new file), and leaves no log of the old file to be replayed into the
// new one, even one a killed writer left committed.
TEST_F(CrashRecovery, TheBuilderReplacesADatabaseNobodyUses) {
    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("quorvel.mdb"));
    copyFile(base(), file);
    {
        Connection reader(QStringLiteral("open-elsewhere"));
        reader.setConnectionString(DatabasePath::connectionStringFor(file));
        reader.ensureOpen();
        const Finished refused = run("zendrik-dbbuilder", {"create", file, "--force"});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("正被其他程序使用，没有替换"))) << refused.err.toStdString();
        EXPECT_EQ(contentsOf(file, keptIds()).cases, before_->cases) << "the database in use was replaced";
    }

    // A committed import whose log was not yet copied into the file.
    QProcess import;
    import.start(tool("zendrik-cli"), {"import", update(2), "--db", file});
    ASSERT_TRUE(import.waitForStarted());
    while (!import.waitForFinished(1))
        if (sizeOf(file) > baseSize_) {
            ::kill(pid_t(import.processId()), SIGKILL);
            break;
        }
    import.waitForFinished(30000);
    const Finished replaced = run("zendrik-dbbuilder", {"create", file, "--force"});
    EXPECT_EQ(replaced.code, 0) << replaced.err.toStdString();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    const Contents now = contentsOf(file, keptIds());
    EXPECT_EQ(now.cases, 0);
    EXPECT_EQ(now.integrity, QStringLiteral("ok"));
}

} // namespace
