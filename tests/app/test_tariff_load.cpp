// Loading the published tariff from the window: the update button's menu, the builder beside the
// program, a progress dialog, and the window showing the new data without a restart.
#include "app/MainWindow.h"
#include "app/TariffLoad.h"
#include "chrome/PictureButton.h"
#include "data/CodeCodec.h"
#include "grid/DataGrid.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/Feeds.h"
#include "support/LookupFixture.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const char kHeader[] = "code,name,unit1,unit2,mfn_rate,provisional_rate,general_rate,vat_rate,consumption_tax,"
                       "export_tax_rate,export_t8_unidentified,export_rebate_rate,supervision_conditions,"
                       "inspection_quarantine,declaration_elements\n";

void writeFile(const QString &path, const QByteArray &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A demo-like database (marked as made up, with cases and a date) and a window on it.
struct Fixture {
    RecordingPlatform platform;
    TestDatabase db;
    QTemporaryDir exportDir;
    std::unique_ptr<MainWindow> form;
    int cases = 0;
    Fixture() {
        LookupFixture::writeStartupRows(db);
        LookupFixture::addTariff(db, 1, QStringLiteral("0101210010"), QStringLiteral("演示马"), QStringLiteral("A"));
        db.exec(QStringLiteral("insert into case_hs values (1,'演示案例','%1','s','2025-12-10','',0,'')")
                    .arg(ScrambleCode(QStringLiteral("0101210010"))));
        db.exec(QStringLiteral("insert into data_origin values ('invented')"));
        cases = db.scalar(QStringLiteral("select count(*) from case_hs")).toInt();
        // The program's own connections are the only ones of this process, as when it runs: the
        // builder, another process, then knows they are there.
        db.closeConnection();
        form = std::make_unique<MainWindow>();
        form->show();
        EXPECT_TRUE(feedsSettled(*form));
        platform.boxes.clear();
    }
    // The update button's menu, one of its entries chosen by its text.
    void chooseFromMenu(const QString &entry) {
        PictureButton *button = control<PictureButton>(*form, "imgupdate");
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *a : menu->actions())
                if (a->text() == entry) {
                    a->trigger();
                    menu->close();
                    return;
                }
            menu->close();
            ADD_FAILURE() << "no menu entry " << entry.toStdString();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 40), button->mapToGlobal(QPoint(40, 40)));
        QApplication::sendEvent(button, &click);
    }
    bool loadEnded() {
        return QTest::qWaitFor([&] { return !form->findChild<QObject *>(QStringLiteral("dlgTariffLoad")); }, 30000);
    }
    QStringList grid1Names() const {
        DataGrid *g = control<DataGrid>(*form, "dbgrd1");
        const int c = LookupFixture::columnOf(g, QStringLiteral("name"));
        QStringList out;
        for (int r = 0; r < g->gridModel()->rowCount(); ++r) out << g->gridModel()->text(r, c);
        return out;
    }
};

} // namespace

// The published tariff replaces the demo's rows: the window shows the new tariff, no made-up
// cases and no date at once, and its caption no longer says the data is made up.
TEST(TariffLoad, ThePublishedTariffReplacesTheDemoWithoutARestart) {
    Fixture f;
    EXPECT_TRUE(f.form->windowTitle().contains(QStringLiteral("演示数据")));
    EXPECT_EQ(control<QLabel>(*f.form, "lbl8")->text(), QStringLiteral("数据更新时间:2025-12-10"));
    writeFile(f.exportDir.filePath(QStringLiteral("cn-tariff-2026.csv")),
              QByteArray(kHeader) + "0101210010,改良种用濒危野马,千克,头,0%,,0%,9%,0%,,,0%,AFEB,P/Q,1:品牌类型\n"
                                    "0201300090,其他鲜或冷的去骨牛肉,千克,,12%,7%,70%,9%,0%,,,\"9%,13%\",AB,P/Q,\n");
    f.platform.nextFolderName = f.exportDir.path();
    const int rowHeight = control<DataGrid>(*f.form, "dbgrd1")->rowHeight();
    // The demo's rates read once before the load (no provisional rate): read again after it.
    EXPECT_EQ(LookupFixture::hover(control<DataGrid>(*f.form, "dbgrd1"), 0, QStringLiteral("low_rate")), QString());
    f.chooseFromMenu(QStringLiteral("载入海关发布的税则数据（文件夹）…"));
    ASSERT_TRUE(f.loadEnded());
    EXPECT_EQ(control<DataGrid>(*f.form, "dbgrd1")->rowHeight(), rowHeight); // the grids look as they did
    ASSERT_EQ(f.platform.boxes.size(), 1) << [&] {
        QStringList t;
        for (const auto &b : f.platform.boxes) t << b.text;
        return t.join(" || ").toStdString();
    }();
    EXPECT_TRUE(f.platform.boxes[0].text.startsWith(QStringLiteral("税则数据已载入。")))
        << f.platform.boxes[0].text.toStdString();
    EXPECT_TRUE(f.platform.boxes[0].text.contains(QStringLiteral("已删除演示数据")))
        << f.platform.boxes[0].text.toStdString();
    // The tables as the window names them, and the database's path as a user writes it.
    for (const char *shown : {"2 行导入海关税则", "行导入特定税率", "已删除演示数据（", "历史申报"})
        EXPECT_TRUE(f.platform.boxes[0].text.contains(QString::fromUtf8(shown)))
            << shown << ": " << f.platform.boxes[0].text.toStdString();
    for (const char *stored : {"official_hs", "hs_dm_tax", "case_hs", "hs_classify", "news", "//"})
        EXPECT_FALSE(f.platform.boxes[0].text.contains(QLatin1String(stored)))
            << stored << ": " << f.platform.boxes[0].text.toStdString();
    EXPECT_TRUE(f.platform.boxes[0].text.contains(QStringLiteral("已导入 ") + QDir::cleanPath(f.db.file())))
        << f.platform.boxes[0].text.toStdString();
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("Zendrik查-商品编码查询工具"));
    EXPECT_EQ(f.grid1Names(),
              (QStringList{QStringLiteral("改良种用濒危野马"), QStringLiteral("其他鲜或冷的去骨牛肉")}));
    EXPECT_EQ(control<DataGrid>(*f.form, "dbgrd3")->gridModel()->rowCount(), 0);
    EXPECT_TRUE(control<QLabel>(*f.form, "lbl8")->text().isEmpty());
    // The rebate of several rates shows as published.
    DataGrid *g = control<DataGrid>(*f.form, "dbgrd1");
    EXPECT_EQ(g->gridModel()->text(1, LookupFixture::columnOf(g, QStringLiteral("reg_rate"))),
              QStringLiteral("9%,13%"));
    EXPECT_EQ(LookupFixture::hover(g, 1, QStringLiteral("low_rate")),
              QStringLiteral("暂定税率 7%（低于最惠国税率 12%）"));
}

// A folder without a tariff, a tariff the builder refuses, and a cancelled choice change nothing.
TEST(TariffLoad, AFolderThatCannotBeLoadedChangesNothing) {
    const struct {
        const char *name;
        QByteArray tariff; // empty: no tariff file
        QString message;
    } cases[] = {
        {"no tariff file", {}, QStringLiteral("中没有税则文件")},
        {"a bad row", QByteArray(kHeader) + "0101210010,只有三列,千克\n",
         QStringLiteral("税则数据未能载入，数据库保持不变")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (!c.tariff.isEmpty()) writeFile(f.exportDir.filePath(QStringLiteral("cn-tariff-2026.csv")), c.tariff);
        f.platform.nextFolderName = f.exportDir.path();
        f.chooseFromMenu(QStringLiteral("载入海关发布的税则数据（文件夹）…"));
        ASSERT_TRUE(f.loadEnded());
        ASSERT_EQ(f.platform.boxes.size(), 1) << [&] {
            QStringList t;
            for (const auto &b : f.platform.boxes) t << b.text;
            return t.join(" || ").toStdString();
        }();
        EXPECT_TRUE(f.platform.boxes[0].text.contains(c.message)) << f.platform.boxes[0].text.toStdString();
        EXPECT_TRUE(f.form->windowTitle().contains(QStringLiteral("演示数据")));
        EXPECT_EQ(f.grid1Names(), QStringList{QStringLiteral("演示马")});
        EXPECT_EQ(control<DataGrid>(*f.form, "dbgrd3")->gridModel()->rowCount(), f.cases);
    }
    Fixture f;
    f.platform.nextFolderName.clear(); // the dialog cancelled
    f.chooseFromMenu(QStringLiteral("载入海关发布的税则数据（文件夹）…"));
    EXPECT_TRUE(f.platform.boxes.isEmpty());
    EXPECT_EQ(f.grid1Names(), QStringList{QStringLiteral("演示马")});
}
