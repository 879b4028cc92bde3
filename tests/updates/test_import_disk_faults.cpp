// The SQLite file's write faults told in the user's words through the update import: a database
// on a disk that may only be read, and a disk that fills during the import. Each needs a small
// disk of its own (a tmpfs, which only root may mount); without one the test is skipped.
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "support/TestDatabase.h"
#include "support/UpdateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A tmpfs of the given size on a fresh folder, unmounted again at the end.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes) {
        if (::geteuid() != 0) {
            why_ = "mounting a small disk needs root";
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    // Empty when the disk is there.
    const std::string &whyNot() const { return why_; }
    QString path(const QString &name) const { return dir_.filePath(name); }
    bool makeReadOnly() const {
        return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string why_;
};

struct DiskFaults : ::testing::Test {
    TestDatabase db;
    QTemporaryDir files;

    void SetUp() override {
        db.exec(kOldCase);
        db.closeConnection();
    }

    // The fixture's database copied onto the disk; empty when it cannot be.
    QString copyOnto(const SmallDisk &disk) {
        const QString target = disk.path(QStringLiteral("quorvel.mdb"));
        return QFile::copy(db.file(), target) ? target : QString();
    }

    QString writeRecords(int count, const QString &name) {
        QFile f(files.filePath(QStringLiteral("update.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cases>\n");
        for (int i = 0; i < count; ++i)
            f.write(recordXml({QString::number(8471000000LL + i), name + QString::number(i), "规格", "2020-01-01", "x"})
                        .toUtf8());
        f.write("</cases>\n");
        return f.fileName();
    }

    static qint64 cases(const QString &database) {
        Connection reader(QStringLiteral("disk-faults-count"));
        reader.setConnectionString(DatabasePath::connectionStringFor(database));
        reader.ensureOpen();
        QSqlQuery q(reader.database());
        return q.exec(QStringLiteral("select count(*) from case_hs")) && q.next() ? q.value(0).toLongLong() : -1;
    }
};

} // namespace

TEST_F(DiskFaults, ADatabaseOnADiskThatMayOnlyBeReadIsToldSo) {
    SmallDisk disk(16 << 20);
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    const QString database = copyOnto(disk);
    ASSERT_FALSE(database.isEmpty());
    ASSERT_TRUE(disk.makeReadOnly());

    Connection connection(QStringLiteral("read-only-disk"));
    connection.setConnectionString(DatabasePath::connectionStringFor(database));
    const QString message = importError(connection, writeRecords(3, QStringLiteral("名称")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("数据库文件只能读取，不能写入"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("readonly"))) << message.toStdString();
    connection.close();
    EXPECT_EQ(cases(database), 1);
}

// The disk holds the database and little more; the import's rows do not fit.
TEST_F(DiskFaults, ADiskThatFillsDuringTheImportIsToldSoAndNothingIsWritten) {
    const qint64 size = QFileInfo(db.file()).size();
    SmallDisk disk(size + (256 << 10));
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    const QString database = copyOnto(disk);
    ASSERT_FALSE(database.isEmpty());

    Connection connection(QStringLiteral("full-disk"));
    connection.setConnectionString(DatabasePath::connectionStringFor(database));
    const QString message = importError(
        connection, writeRecords(20000, QStringLiteral("一个相当长的案例名称，使导入的记录装不下这块小磁盘")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("磁盘已满，无法写入数据库"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("full"))) << message.toStdString();
    connection.close();
    EXPECT_EQ(cases(database), 1);
}
