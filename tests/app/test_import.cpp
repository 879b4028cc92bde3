/*
 * Tests drive the import window through its own controls: a RecordingPlatform answers the file
 * dialog with nextFileName and records each message box, so a test writes an XML update file into
 * a temporary folder, clicks "img1" to choose it and "img2" to import it, then reads case_hs back
 * through a separate SQLite connection. The Importing fixture seeds one old case, wires
 * updateDateChanged to a label the way the main window does, and shows the window. Tests then
 * compare rows, label text, message boxes and whether the window still holds the database open.
 * Other tests cover count formatting, layout, the shipped samples, a configured server, and
 * importing through the main window into an empty case table.
 */
#include "app/ImportWindow.h"
#include "app/MainWindow.h"
#include "chrome/PictureButton.h"
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "data/StoreConfig.h"
#include "grid/DataGrid.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/LookupFixture.h"
#include "support/StoreFixture.h"
#include "support/TestDatabase.h"
#include "support/UpdateFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

// Readable failure output for Qt strings.

namespace {

// Members are constructed in declaration order, so the database, recording platform and temporary
// folder exist before the window is built, and the window is destroyed before any of them.
class Importing : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeds the one old case whose expected text seedRow gives: id 7, dated 2011-05-03, which
        // is the newest date every later import is measured against.
        db.exec(kOldCase);
        // Wired to a label as the main window wires it to its update-date label.
        QObject::connect(&window, &ImportWindow::updateDateChanged,
                         [this](const QString &date) { MainWindow::showUpdateDate(&dateLabel, date); });
        window.show();
    }

    // The declaration names the encoding and the body is encoded with that same encoding, so a
    // GB2312 file really holds GB2312 bytes. EXPECT rather than ASSERT lets the caller go on and
    // fail later on the file's contents. Returns the full path inside the temporary folder.
    QString writeFile(const QString &name, const QString &body, const char *encoding = "UTF-8") {
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<cases>\n").arg(QLatin1String(encoding)) + body +
            QStringLiteral("</cases>\n");
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringEncoder(encoding).encode(text));
        return f.fileName();
    }
    // Concatenates one recordXml per record inside the same <cases> wrapper writeFile adds.
    QString writeRecords(const QString &name, const QList<Rec> &recs) {
        QString body;
        for (const Rec &r : recs) body += recordXml(r);
        return writeFile(name, body);
    }

    // Queues the answer the recording platform gives to the next file dialog, then clicks the "…"
    // button so the window takes that path as its choice.
    void choose(const QString &path) {
        platform.nextFileName = path;
        QTest::mouseClick(control<PictureButton>(window, "img1"), Qt::LeftButton);
    }
    void importClick() { QTest::mouseClick(control<PictureButton>(window, "img2"), Qt::LeftButton); }

    // Each row becomes its columns joined with '|', with NULL written as "<null>" so it differs
    // from an empty string. Ordering by id makes whole-table comparisons exact.
    QStringList rows() {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(connectionName()));
        EXPECT_TRUE(q.exec("select * from case_hs order by id"));
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cols.join(u'|');
        }
        return out;
    }
    QString connectionName() {
        // A connection of the test's own, to see what reached the file.
        const QString name = QStringLiteral("import-test-reader");
        // Opened once and reused until closeReader removes it, so every rows() call in a test
        // reads through the same connection.
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(db.file());
            EXPECT_TRUE(d.open());
        }
        return name;
    }
    void TearDown() override { closeReader(); }
    // The reader must not outlive a schema change made through another connection.
    void closeReader() {
        if (QSqlDatabase::contains(QStringLiteral("import-test-reader"))) {
            QSqlDatabase::database(QStringLiteral("import-test-reader"), false).close();
            QSqlDatabase::removeDatabase(QStringLiteral("import-test-reader"));
        }
    }

    // The code column is stored scrambled, so the expected text runs the plain code through the
    // same ScrambleCode the importer uses.
    QString seedRow() {
        return QStringLiteral("7|旧记录|%1|规格|2011-05-03|2011-05-03|0|x")
            .arg(ScrambleCode(QStringLiteral("01012100")));
    }

    TestDatabase db;
    RecordingPlatform platform;
    QTemporaryDir files;
    // Starts with the seed's date, so a test can tell whether the import changed it.
    QLabel dateLabel{QStringLiteral("数据更新时间:2011-05-03")};
    ImportWindow window;
};

// Short form of ScrambleCode for building expected rows from plain codes.
QString scrambled(const char *code) { return ScrambleCode(QString::fromLatin1(code)); }

} // namespace

TEST_F(Importing, InsertsRecordsLaterThanTheNewestDateWithConsecutiveIds) {
    const QString path = writeRecords("update.xml", kMixedRecords);
    choose(path);
    EXPECT_EQ(control<QLineEdit>(window, "edtFile")->text(), QDir::toNativeSeparators(path));
    EXPECT_EQ(window.chosenName(), QStringLiteral("update.xml"));
    // The label is made too narrow on purpose; after the import its width is checked against its
    // size hint, so showing the new date must also widen it.
    dateLabel.resize(6, 14); // as sized at start-up when the sequence ended before the date
    importClick();

    // Only records dated after 2011-05-03 go in, and they take ids 8 to 11, following the highest
    // existing id 7. Two identical records both go in, so duplicates are not merged.
    EXPECT_EQ(rows(), (QStringList{
                          seedRow(),
                          "8|Tomslaptop|" + scrambled("84713010") + "|abc|2011-05-04|2011-05-04|0|海关总署",
                          "9|不锈钢管|" + scrambled("7208") + "|规格|2011-06-01|2011-06-01|0|src",
                          "10|不锈钢管|" + scrambled("7208") + "|规格|2011-06-01|2011-06-01|0|src",
                          "11|short|" + scrambled("9999") + "|s|2012-01-01|2012-01-01|0|extra`field",
                      }));
    EXPECT_EQ(dateLabel.text(), QStringLiteral("数据更新时间:2012-01-01"));
    EXPECT_GE(dateLabel.width(), dateLabel.sizeHint().width()) << "the whole date shows";
    ASSERT_EQ(platform.boxes.size(), 1);
    // Read is the whole record count of kMixedRecords; skipped is that count less the 4 imported
    // ones.
    EXPECT_EQ(platform.boxes[0].text,
              QStringLiteral("导入成功!\n读取 %1 条记录：导入 4 条，跳过 %2 条（不晚于已有的最新日期）。")
                  .arg(std::size(kMixedRecords))
                  .arg(std::size(kMixedRecords) - 4));
    EXPECT_EQ(platform.boxes[0].caption, QApplication::applicationDisplayName());
    EXPECT_EQ(platform.boxes[0].icon, Platform::Icon::None);
    // A success empties the box but keeps the chosen file, which is why the second click below
    // still has a file to read.
    EXPECT_TRUE(control<QLineEdit>(window, "edtFile")->text().isEmpty());
    EXPECT_FALSE(window.holdsDatabaseOpen());
    EXPECT_FALSE(control<QProgressBar>(window, "prgImport")->isVisible());

    // The kept file is imported again although the box is empty: nothing is newer now, yet the
    // label is set and success is reported.
    dateLabel.setText(QStringLiteral("changed"));
    importClick();
    EXPECT_EQ(rows().size(), 5);
    EXPECT_EQ(dateLabel.text(), QStringLiteral("数据更新时间:2012-01-01"));
    ASSERT_EQ(platform.boxes.size(), 2);
    EXPECT_TRUE(platform.boxes[1].text.startsWith(
        QStringLiteral("导入成功!\n读取 %1 条记录：导入 0 条，").arg(std::size(kMixedRecords))));
}

TEST_F(Importing, ReadsAFileInTheEncodingItDeclares) {
    // Declared GB2312, so the Chinese fields come back right only if the importer honours the
    // declaration rather than assuming UTF-8.
    choose(writeFile("gb.xml", recordXml({"8471", "笔记本电脑", "便携式", "2024-01-02", "来源"}), "GB2312"));
    importClick();
    EXPECT_EQ(rows().last(), "8|笔记本电脑|" + scrambled("8471") + "|便携式|2024-01-02|2024-01-02|0|来源");
}

TEST_F(Importing, OnlyFilesEndingInXmlAreImported) {
    const QString body = recordXml({"8471", "n", "s", "2020-01-01", "x"});
    struct Case {
        const char *name;
        bool imported;
    } cases[] = {{"UPDATE.XML", true}, {"update.xmlx", false}, {"myxml", true}, {"update.txt", false}, {"xm", false}};
    for (const Case &c : cases) {
        // Each case starts from the seed row alone, so one new row means the file was imported.
        db.exec("delete from case_hs where id <> 7");
        platform.boxes.clear();
        choose(writeFile(c.name, body));
        importClick();
        ASSERT_EQ(platform.boxes.size(), 1) << c.name;
        EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0),
                  c.imported ? QStringLiteral("导入成功!") : QStringLiteral("更新文件格式不对！"))
            << c.name;
        EXPECT_EQ(platform.boxes[0].icon, Platform::Icon::None);
        EXPECT_EQ(rows().size(), c.imported ? 2 : 1) << c.name;
        EXPECT_FALSE(window.holdsDatabaseOpen());
    }
}

TEST_F(Importing, WithoutAChosenFileOnlyTheFormatMessageShows) {
    // A cancelled dialog changes nothing; with no file the import has nothing to read.
    platform.nextFileName.clear();
    QTest::mouseClick(control<PictureButton>(window, "img1"), Qt::LeftButton);
    EXPECT_TRUE(window.chosenPath().isEmpty());
    importClick();
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].text, QStringLiteral("更新文件格式不对！"));
    EXPECT_EQ(rows(), QStringList{seedRow()});
    EXPECT_EQ(dateLabel.text(), QStringLiteral("数据更新时间:2011-05-03"));
}

// A path typed or pasted into the box is imported as one chosen with the dialog, in the forms a
// user's hands and a file manager give it; a path that leads to no file says so.
TEST_F(Importing, ATypedOrPastedPathIsTheFileImported) {
    // A space in the name checks that quoting and URL encoding in the cases below are undone
    // rather than kept.
    const QString path = writeRecords("update 2026.xml", {{"8471", "n", "s", "2020-01-01", "x"}});
    const QString other = writeRecords("other.xml", {{"7208", "o", "s", "2021-01-01", "x"}});
    auto *box = control<QLineEdit>(window, "edtFile");
    const struct {
        const char *what;
        QString text;
        bool paste; // through the clipboard, else typed key by key
        QString message; // the first line shown
    } cases[] = {
        {"typed", path, false, QStringLiteral("导入成功!")},
        {"pasted with quotes and spaces", QStringLiteral("  \"%1\"  ").arg(path), true, QStringLiteral("导入成功!")},
        {"a file manager's address", QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), true,
         QStringLiteral("导入成功!")},
        {"a missing file", files.filePath(QStringLiteral("nothere.xml")), false,
         QStringLiteral("找不到更新文件“%1”，请检查路径，或用“…”按钮选择文件。").arg(files.filePath("nothere.xml"))},
        {"a folder", files.path(), true, QStringLiteral("“%1”是文件夹，请选择其中的更新文件。").arg(files.path())},
        {"not an update file", files.filePath(QStringLiteral("update 2026.txt")), false,
         QStringLiteral("更新文件格式不对！")},
    };
    // The .txt copy holds a valid update, so its rejection comes from the name alone.
    QFile::copy(path, files.filePath(QStringLiteral("update 2026.txt")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("delete from case_hs where id <> 7");
        platform.boxes.clear();
        // The dialog's choice goes first: what the user types after it replaces it.
        choose(other);
        // Selecting all first makes the typed or pasted text replace the dialog's choice instead
        // of adding to it.
        box->selectAll();
        if (c.paste) {
            QGuiApplication::clipboard()->setText(c.text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, c.text);
        }
        // The box holds the raw text with its quotes, spaces or file URL, so trimming and decoding
        // are left to the window at import time.
        ASSERT_EQ(box->text(), c.text);
        importClick();
        ASSERT_EQ(platform.boxes.size(), 1);
        EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0), c.message);
        const bool imported = c.message == QStringLiteral("导入成功!");
        EXPECT_EQ(rows().size(), imported ? 2 : 1);
        if (imported) {
            EXPECT_TRUE(rows().last().contains(scrambled("8471")));
        }
    }

    // Enter in the box imports what it names; a box the user empties names no file.
    db.exec("delete from case_hs where id <> 7");
    platform.boxes.clear();
    // After the successful imports above the box was emptied by the window; clearing it here makes
    // sure Enter acts on exactly the typed path.
    box->clear();
    QTest::keyClicks(box, other);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0), QStringLiteral("导入成功!"));
    EXPECT_TRUE(rows().last().contains(scrambled("7208")));
    // Typing and then deleting leaves a box the user emptied, which unlike a box emptied by a
    // success names no file, so the format message follows.
    QTest::keyClicks(box, QStringLiteral("x"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    importClick();
    EXPECT_EQ(platform.boxes.last().text, QStringLiteral("更新文件格式不对！"));
}

// Every failure is reported in the user's words and leaves the table exactly as it was, however far
// the import got.
TEST_F(Importing, AFailedImportWritesNothing) {
    const Rec newer{"8471", "n", "s", "2020-01-01", "x"};
    // The parser's message quotes this full path, so the expected text is built from it.
    const QString path = files.filePath(QStringLiteral("update.xml"));
    struct Case {
        const char *what;
        std::function<void(TestDatabase &)> prepare;
        QString body;
        QString message; // as shown
    } cases[] = {
        {"record with three fields after a good one", nullptr,
         recordXml(newer) + "<case><code>1</code><name>n</name><spec>s</spec></case>",
         "更新文件第 4 行的记录缺少“日期”（每条记录应依次有商品编码、品名、规格、日期和来源）。"},
        {"newer record without a fifth field", nullptr,
         recordXml(newer) + "<case><code>1</code><name>n</name><spec>s</spec><date>2021-01-01</date></case>",
         "更新文件第 4 行的记录缺少“来源”（每条记录应依次有商品编码、品名、规格、日期和来源）。"},
        {"comment among the records", nullptr, recordXml(newer) + "<!-- stray -->",
         "更新文件第 4 行不是案例记录（其中没有任何值）。"},
        {"empty record", nullptr, recordXml(newer) + "<case/>", "更新文件第 4 行不是案例记录（其中没有任何值）。"},
        {"date that is no date", nullptr, recordXml(newer) + recordXml({"8471", "n", "s", "2026-13-45", "x"}),
         "更新文件第 4 行的记录日期“2026-13-45”不是有效的日期（应为 YYYY-MM-DD，如 2024-03-01）。"},
        {"statement the table does not fit",
         [](TestDatabase &d) {
             // Recreates case_hs with seven columns so the importer's eight-value insert is
             // refused and SQLite's own message is shown beneath the user's words.
             d.exec({"drop table case_hs",
                     "create table case_hs (id integer, name text, code text, spec text, "
                     "update_date text, input_date text, state integer)",
                     "insert into case_hs values (7,'a','b','c','2011-05-03','2011-05-03',0)"});
         },
         recordXml(newer),
         "数据库未能执行本次操作（数据库文件的表可能与本程序不符）；本次操作未完成。\n"
         "table case_hs has 7 columns but 8 values were supplied."},
        {"malformed file", nullptr, recordXml(newer) + "<case><code>1</code></wrong>\n",
         "XML 文档“" + path +
             "”第 4 行有错误：开始标签与结束标签不一致。\n<case><code>1</code></wrong>\n"
             "解析器的说明：Opening and ending tag mismatch: case line 4 and wrong."},
    };
    for (const Case &c : cases) {
        // The reader is closed after prepare so that rows() opens a fresh connection that sees the
        // changed table.
        if (c.prepare) c.prepare(db);
        closeReader();
        // Snapshot taken after prepare, so "nothing written" is judged against the table as this
        // case left it.
        const QStringList before = rows();
        dateLabel.setText(QStringLiteral("old"));
        platform.boxes.clear();
        choose(writeFile("update.xml", c.body));
        importClick();
        ASSERT_EQ(platform.boxes.size(), 1) << c.what;
        const RecordingPlatform::Box &box = platform.boxes[0];
        EXPECT_EQ(box.icon, Platform::Icon::Stop) << c.what;
        EXPECT_EQ(box.text, c.message) << c.what << ": " << box.text.toStdString();
        EXPECT_EQ(rows(), before) << c.what;
        EXPECT_EQ(dateLabel.text(), QStringLiteral("old")) << c.what;
        // Unlike a success, a failure keeps the path in the box so the user can correct and retry.
        EXPECT_FALSE(control<QLineEdit>(window, "edtFile")->text().isEmpty()) << c.what;
        EXPECT_FALSE(window.holdsDatabaseOpen()) << c.what;
        // Restores the eight-column table with only the seed row, so each case starts from the
        // same state whatever the previous one dropped or added.
        db.exec("delete from case_hs");
        db.exec({"drop table case_hs",
                 "create table case_hs (id integer, name varchar(50), code varchar(50), "
                 "spec varchar(50), update_date varchar(10), input_date varchar(10), "
                 "state integer, source varchar(50))",
                 kOldCase});
        closeReader();
    }
}

TEST_F(Importing, ShowsProgressAndIgnoresClicksWhileImporting) {
    QString body;
    // 1200 distinct codes, all dated 2020-01-01, so every record is newer than the seed and goes
    // in.
    for (int i = 0; i < 1200; ++i) body += recordXml({QString::number(84710000 + i), "n", "s", "2020-01-01", "x"});
    choose(writeFile("big.xml", body));

    // The progress is repainted by time: the first two repaints are made slow, so the next
    // records find the repaint due at once; after them the records go in faster than a repaint
    // falls due.
    QList<int> seen;
    QList<qint64> at;
    QElapsedTimer clock;
    clock.start();
    bool barShown = true;
    // Runs inside the import on each progress signal; the bar must already be visible and show the
    // same count the signal carries.
    QObject::connect(&window, &ImportWindow::importProgress, [&](int done, int total) {
        EXPECT_EQ(total, 1200);
        seen << done;
        at << clock.elapsed();
        barShown = barShown && control<QProgressBar>(window, "prgImport")->isVisible() &&
                   control<QProgressBar>(window, "prgImport")->value() == done;
        // Impatient clicks on both buttons and a direct call: none may start anything.
        QTest::mouseClick(control<PictureButton>(window, "img2"), Qt::LeftButton);
        QTest::mouseClick(control<PictureButton>(window, "img1"), Qt::LeftButton);
        window.importChosenFile();
        // Sleeping 150 ms in the first two callbacks makes the next repaint due at once, which is
        // why the first three counts are 0, 1 and 2.
        if (seen.size() <= 2) QThread::msleep(150);
    });
    // A different dialog answer: if the click on img1 during the import had opened the dialog, the
    // chosen name would change, and the check below that it is still big.xml would fail.
    platform.nextFileName = QStringLiteral("/elsewhere/other.xml");
    importClick();

    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.mid(0, 3), (QList<int>{0, 1, 2}));
    // Successive progress signals must be at least 99 ms apart, so the repaint is paced by time
    // and not by record count.
    for (qsizetype i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 99) << "repaint " << i;
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(control<QProgressBar>(window, "prgImport")->isVisible());
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0), QStringLiteral("导入成功!"));
    EXPECT_EQ(window.chosenName(), QStringLiteral("big.xml"));
    const QStringList all = rows();
    // The seed plus 1200 new rows; the last id is 7 + 1200 = 1207.
    ASSERT_EQ(all.size(), 1201);
    EXPECT_TRUE(all.last().startsWith(QStringLiteral("1207|")));
}

TEST_F(Importing, EscClosesTheWindow) {
    window.show();
    // Esc is sent to the line edit, so the key must reach the window from a focused child.
    QTest::keyClick(control<QLineEdit>(window, "edtFile"), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// 125000 is written 125,000; every count in the sentence is grouped in threes with commas.
TEST(ImportCounts, AreWrittenWithThousandsSeparators) {
    UpdateImport::Outcome o;
    o.read = 125000;
    o.imported = 120001;
    o.skipped = 4999;
    EXPECT_EQ(ImportWindow::countsText(o),
              QStringLiteral("读取 125,000 条记录：导入 120,001 条，跳过 4,999 条（不晚于已有的最新日期）。"));
}

TEST_F(Importing, LooksLikeTheImportWindow) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("更新数据导入"));
    EXPECT_EQ(window.size(), QSize(518, 65));
    EXPECT_EQ(window.pos(), QPoint(485, 372));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_EQ(control<QLabel>(window, "lbl1")->text(), QStringLiteral("请导入下载的更新文件"));
    EXPECT_EQ(control<QLineEdit>(window, "edtFile")->geometry(), QRect(8, 24, 353, 21));
    EXPECT_EQ(control<PictureButton>(window, "img1")->geometry(), QRect(360, 23, 33, 25));
    EXPECT_EQ(control<PictureButton>(window, "img2")->geometry(), QRect(392, 23, 73, 26));
    // Only when the variable is set: fills the box and shows the bar at 40 of 100, then saves a
    // picture of the window into that folder.
    if (const char *out = getenv("ZENDRIK_RENDER_DIR")) {
        control<QLineEdit>(window, "edtFile")->setText(QStringLiteral("/home/user/下载/update_20260105.xml"));
        control<QProgressBar>(window, "prgImport")->setRange(0, 100);
        control<QProgressBar>(window, "prgImport")->setValue(40);
        control<QProgressBar>(window, "prgImport")->show();
        window.grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/import.png"));
    }
}

// The shipped sample files import into a database whose newest case is from 2025.
TEST_F(Importing, SampleFilesImportTheirNewerRecords) {
    // The variable overrides the source root; otherwise the root is found two folders above this
    // file.
    QString root = qEnvironmentVariable("ZENDRIK_SOURCE_DIR");
    if (root.isEmpty()) // run by hand: the source tree this test was built from
        root = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..");
    const QString samples = root + QStringLiteral("/data/samples/");
    // Moving the seed to 2025-12-31 means only sample records after that date are counted as
    // inserted.
    db.exec("update case_hs set update_date = '2025-12-31'");
    struct Case {
        const char *file;
        int inserted;
        QString lastName;
    } cases[] = {{"update-utf8.xml", 4, "已焙炒咖啡豆"}, {"update-gb2312.xml", 3, "葡萄酒"}};
    // Counts accumulate across files, since the second file is imported on top of the first and
    // the table is never reset.
    int expectedRows = 1;
    for (const Case &c : cases) {
        platform.boxes.clear();
        choose(samples + QLatin1String(c.file));
        importClick();
        ASSERT_EQ(platform.boxes.size(), 1);
        EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0), QStringLiteral("导入成功!")) << c.file;
        expectedRows += c.inserted;
        const QStringList all = rows();
        ASSERT_EQ(all.size(), expectedRows) << c.file;
        EXPECT_EQ(all.last().section(u'|', 1, 1), c.lastName) << c.file;
    }
}

// With a zendrik.conf naming a database server, the window imports into the server: the same
// rows, ids and date as on the file.
TEST(ImportWindowOnServer, ImportsIntoTheConfiguredServer) {
    StoreFixture server(StoreKind::Server);
    // Skips the test when no server store is available.
    SKIP_WITHOUT_STORE(server);
    server.exec({kOldCase});
    // The window finds the server through zendrik.conf under XDG_CONFIG_HOME, so the fixture's
    // configuration file is copied there first.
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/zendrik/zendrik.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(config).path()));
    QFile::remove(config);
    ASSERT_TRUE(QFile::copy(StoreConfig::fileOf(server.connectionString()), config));
    // Removes the copied configuration on every exit from the test, including an early return from
    // a failed ASSERT, so later tests see no server configured.
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() { QFile::remove(path); }
    } removeConfig{config};

    RecordingPlatform platform;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("update.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QString body;
    for (const Rec &r : kMixedRecords) body += recordXml(r);
    f.write(QStringLiteral("<?xml version=\"1.0\" "
                           "encoding=\"UTF-8\"?>\n<"
                           "cases>\n%1</cases>\n")
                .arg(body)
                .toUtf8());
    f.close();
    ImportWindow window;
    QString shownDate;
    QObject::connect(&window, &ImportWindow::updateDateChanged, [&](const QString &date) { shownDate = date; });
    window.show();
    platform.nextFileName = path;
    QTest::mouseClick(control<PictureButton>(window, "img1"), Qt::LeftButton);
    QTest::mouseClick(control<PictureButton>(window, "img2"), Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0), QStringLiteral("导入成功!"));
    EXPECT_EQ(shownDate, QStringLiteral("2012-01-01"));
    EXPECT_FALSE(window.holdsDatabaseOpen());

    // A reader of the test's own on the same connection string, so the rows are read from the
    // server and not through the window.
    Connection reader(QStringLiteral("server-reader"));
    reader.setConnectionString(server.connectionString());
    reader.ensureOpen();
    QSqlQuery q(reader.database());
    // Columns are named in the file table's order, so the expected rows match the file test's
    // layout; eight columns are read below.
    ASSERT_TRUE(q.exec(QStringLiteral("select id, name, code, spec, "
                                      "update_date, input_date, state, source "
                                      "from case_hs order by id")));
    QStringList rows;
    while (q.next()) {
        QStringList columns;
        for (int c = 0; c < 8; ++c) columns << q.value(c).toString();
        rows << columns.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("7|旧记录|%1|规格|2011-05-03|"
                                       "2011-05-03|0|x")
                            .arg(scrambled("01012100")),
                        "8|Tomslaptop|" + scrambled("84713010") +
                            "|abc|2011-05-04|2011-05-04|0|"
                            "海关总署",
                        "9|不锈钢管|" + scrambled("7208") +
                            "|规格|2011-06-01|2011-06-01|0|"
                            "src",
                        "10|不锈钢管|" + scrambled("7208") +
                            "|规格|2011-06-01|2011-06-01|0|"
                            "src",
                        "11|short|" + scrambled("9999") + "|s|2012-01-01|2012-01-01|0|extra`field",
                    }));
}

// Reference data without a single case: the main window starts, finds tariff rows and takes an
// update file through its import window, whose new update date it shows.
TEST(ImportIntoEmptyCases, TheMainWindowStartsSearchesAndImports) {
    RecordingPlatform platform;
    TestDatabase db;
    // Writes the reference rows the main window needs at start-up, then empties case_hs so the
    // window starts with no case and no newest date.
    LookupFixture::writeStartupRows(db);
    db.exec(QStringLiteral("delete from case_hs"));
    LookupFixture::addTariff(db, 1, QStringLiteral("0101210010"), QStringLiteral("纯种繁殖用马"), QStringLiteral("AB"));
    LookupFixture::addTariff(db, 2, QStringLiteral("0201300090"), QStringLiteral("鲜牛肉"), QVariant());
    MainWindow form;
    form.show();
    // Starting with no case must raise no message box, and the update-date label stays empty.
    EXPECT_TRUE(platform.boxes.isEmpty()) << platform.boxes.value(0).text.toStdString();
    EXPECT_TRUE(control<QLabel>(form, "lbl8")->text().isEmpty());

    // A four-digit prefix finds only the tariff row whose code begins with 0101.
    QTest::keyClicks(control<QLineEdit>(form, "edtCode"), QStringLiteral("0101"));
    QTest::keyClick(control<QLineEdit>(form, "edtCode"), Qt::Key_Return);
    EXPECT_EQ(LookupFixture::column(control<DataGrid>(form, "dbgrd1"), QStringLiteral("name")),
              QStringList{"纯种繁殖用马"});

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("update.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cases>\n%1%2</cases>\n")
                .arg(recordXml({"0101210010", "马", "纯种", "2030-01-02", "a"}),
                     recordXml({"0201300090", "牛肉", "鲜", "2030-01-01", "b"}))
                .toUtf8());
    f.close();

    // The main window creates its import window itself, so the test finds it among the visible
    // top-level widgets.
    QTest::mouseClick(control<PictureButton>(form, "imgupdate"), Qt::LeftButton, {}, QPoint(40, 40));
    ImportWindow *importWindow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<ImportWindow *>(w); candidate && candidate->isVisible())
            importWindow = candidate;
    ASSERT_NE(importWindow, nullptr);
    platform.nextFileName = path;
    QTest::mouseClick(control<PictureButton>(*importWindow, "img1"), Qt::LeftButton);
    QTest::mouseClick(control<PictureButton>(*importWindow, "img2"), Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1);
    EXPECT_EQ(platform.boxes[0].text.section(u'\n', 0, 0), QStringLiteral("导入成功!"));
    // The newest imported date, 2030-01-02, is shown though it is the first record, not the last.
    EXPECT_EQ(control<QLabel>(form, "lbl8")->text(), QStringLiteral("数据更新时间:2030-01-02"));
    // With an empty table ids start at 1, and both records go in since there is no date to be
    // later than.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(r, ' ') from (select id||':'||name as r from case_hs "
                                       "order by id)"))
                  .toString(),
              QStringLiteral("1:马 2:牛肉"));
    // Deleted explicitly so the import window is gone before form, platform and database are
    // destroyed at the end of scope.
    delete importWindow;
}
