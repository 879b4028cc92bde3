// The news and advertisement refresh at start-up, against a local vendor site on loopback: the
// real main window, a real database file, real feeds and real JPEG bytes.
#include "app/AdvertBanner.h"
#include "app/MainWindow.h"
#include "app/NewsTicker.h"
#include "chrome/ClickLabel.h"
#include "data/CodeCodec.h"
#include "feeds/JpegDecode.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/Feeds.h"
#include "support/TestDatabase.h"
#include "vendorsite/VendorSite.h"

#include "support/Jpeg.h"
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>

#include "grid/DataGrid.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using Fault = VendorSite::Fault;

// A database with one case, two news items from an earlier run and three advertisement rows:
// one of type "0", one of no type (both kept by a refresh) and one of type "1" (replaced).
struct Fixture {
    Fixture() {
        EXPECT_TRUE(site.listen());
        platform.root = site.root();
        platform.reachable = true;
        db.exec(QStringLiteral("insert into case_hs values (1,'案例','%1','要素','2024-05-20','',0,'')")
                    .arg(ScrambleCode(QStringLiteral("0101010101"))));
        db.exec(QStringLiteral("insert into news values ('1','旧新闻一')"));
        db.exec(QStringLiteral("insert into news values ('2','旧新闻二')"));
        db.exec(QStringLiteral("insert into news_ad values ('%1/keep0.jpg','%1/keep0.html','0')").arg(site.root()));
        db.exec(
            QStringLiteral("insert into news_ad values ('%1/keepnull.jpg','%1/keepnull.html',null)").arg(site.root()));
        db.exec(QStringLiteral("insert into news_ad values ('%1%2','%1/old.html','1')")
                    .arg(site.root(), QLatin1String(VendorSite::kPicturePath)));
        QDir(db.dir()).mkpath(QStringLiteral("images"));
        QImage banner(385, 65, QImage::Format_RGB32);
        banner.fill(Qt::darkCyan);
        EXPECT_TRUE(banner.save(db.dir() + QStringLiteral("images/banner.bmp"), "BMP"));
    }

    // The table's rows, in the order a plain select gives them, as "a|b|c"; Null shows as "∅".
    QStringList rows(const QString &table) {
        const QString columns =
            table == QLatin1String("news")
                ? QStringLiteral("coalesce(id,'∅')||'|'||coalesce(title,'∅')")
                : QStringLiteral("coalesce(imagename,'∅')||'|'||coalesce(imageurl,'∅')||'|'||coalesce(type,'∅')");
        const QString all =
            db.scalar(QStringLiteral("select group_concat(r, ';') from (select %1 as r from %2)").arg(columns, table))
                .toString();
        QStringList out = all.split(u';', Qt::SkipEmptyParts);
        for (QString &r : out) r.replace(site.root(), QStringLiteral("{root}"));
        return out;
    }

    QStringList boxes() const {
        QStringList out;
        for (const auto &b : platform.boxes) {
            EXPECT_EQ(b.caption, Platform::applicationTitle());
            out << QString(b.text).replace(site.root(), QStringLiteral("{root}"));
        }
        return out;
    }

    RecordingPlatform platform;
    TestDatabase db;
    VendorSite site;
};

const QStringList kOldNews{QStringLiteral("1|旧新闻一"), QStringLiteral("2|旧新闻二")};
const QStringList kOldAds{QStringLiteral("{root}/keep0.jpg|{root}/keep0.html|0"),
                          QStringLiteral("{root}/keepnull.jpg|{root}/keepnull.html|∅"),
                          QStringLiteral("{root}/ad/banner.jpg|{root}/old.html|1")};

} // namespace

TEST(Feed, RefreshReplacesTheNewsAndTheFeedsAdvertisementsAndShowsThePicture) {
    Fixture f;
    f.site.setNews({{QStringLiteral("7"), QStringLiteral("Tom's new list")},
                    {QStringLiteral("8"), QStringLiteral("关税 调整"), QStringLiteral("ignored")}});
    f.site.setAds({{QStringLiteral("{root}/ad/a.jpg"), QStringLiteral("{root}/ad/a.html")},
                   {QStringLiteral("{root}/ad/banner.jpg"), QStringLiteral("{root}/ad/customs.html")}});
    // Larger than the picture box: it is shown unscaled from its top-left corner and clipped.
    QImage picture(500, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 385; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    f.site.setPicture(jpegOf(picture));

    MainWindow form;

    ASSERT_TRUE(feedsSettled(form));
    EXPECT_TRUE(f.boxes().isEmpty()) << f.boxes().join(u'\n').toStdString();
    EXPECT_EQ(f.rows(QStringLiteral("news")), (QStringList{"7|Tom'snewlist", "8|关税调整"}));
    EXPECT_EQ(f.rows(QStringLiteral("news_ad")),
              (kOldAds.mid(0, 2) +
               QStringList{"{root}/ad/a.jpg|{root}/ad/a.html|1", "{root}/ad/banner.jpg|{root}/ad/customs.html|1"}));
    EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text(), QStringLiteral("Tom'snewlist"));
    EXPECT_EQ(form.ticker()->shownId(), QStringLiteral("7"));
    EXPECT_EQ(control<QLabel>(form, "lbl8")->text(), QStringLiteral("数据更新时间:2024-05-20"));

    // The last row's picture and link.
    EXPECT_EQ(form.banner()->address(), f.site.root() + QStringLiteral("/ad/customs.html"));
    EXPECT_EQ(control<ClickLabel>(form, "imgLogo")->pixmap().toImage().convertToFormat(QImage::Format_RGB888),
              JpegDecode::decode(f.site.picture()));
    const QImage shown = control<ClickLabel>(form, "imgLogo")->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(385, 65));
    for (QPoint p : {QPoint(0, 0), QPoint(370, 55), QPoint(200, 30)}) EXPECT_GT(qRed(shown.pixel(p)), 200) << p.x();

    EXPECT_EQ(f.site.hits(VendorSite::kNewsPath), 1);
    EXPECT_EQ(f.site.hits(VendorSite::kAdsPath), 1);
    EXPECT_EQ(f.site.hits(VendorSite::kPicturePath), 1);
    EXPECT_EQ(f.site.hits("/ad/a.jpg"), 0);
    EXPECT_EQ(f.site.requests().last().headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");

    form.show();
    control<QLabel>(form, "lbl6")->show();
    click(control<ClickLabel>(form, "imgLogo"));
    EXPECT_TRUE(control<QLabel>(form, "lbl6")->isHidden());
    EXPECT_EQ(f.platform.opened, QStringList{f.site.root() + QStringLiteral("/ad/customs.html")});
}

// A failing feed leaves its table as it was: the delete and the inserts commit together.
TEST(Feed, AFailingFeedLeavesItsTableAsItWas) {
    const QStringList freshNews{"101|海关总署公告：2024年进出口商品归类调整", "102|申报要素填报常见问题解答",
                                "103|O'Neil报关行：协定税率使用指南"};
    const QStringList freshAds = kOldAds.mid(0, 2) + QStringList{"{root}/ad/banner.jpg|{root}/ad/customs.html|1"};
    enum Feed { News, Ads };
    struct Case {
        const char *what;
        Feed feed;
        Fault fault;
        QList<QStringList> items; // used when fault is None
        QString message;
        int newsHits, adsHits;
        QStringList news, ads;
    } cases[] = {
        {"news 404", News, Fault::NotFound, {}, "HTTP/1.1 404 Not Found", 2, 0, kOldNews, kOldAds},
        {"news malformed", News, Fault::MalformedXml, {}, "", 2, 0, kOldNews, kOldAds},
        // followed, to the home page, which is no feed: a parse error
        {"news redirect", News, Fault::Redirect, {}, "", 2, 0, kOldNews, kOldAds},
        {"news item of one field",
         News,
         Fault::None,
         {{"5", "ok"}, {"6"}, {"7", "never"}},
         "List index out of bounds (1)",
         1,
         0,
         kOldNews,
         kOldAds},
        {"news item without fields", News, Fault::None, {{}}, "List index out of bounds (0)", 1, 0, kOldNews, kOldAds},
        {"ads 404", Ads, Fault::NotFound, {}, "HTTP/1.1 404 Not Found", 1, 1, freshNews, kOldAds},
        {"ads malformed", Ads, Fault::MalformedXml, {}, "", 1, 1, freshNews, kOldAds},
        {"ad item of one field",
         Ads,
         Fault::None,
         {{"{root}/ad/banner.jpg", "{root}/x.html"}, {"{root}/y.jpg"}},
         "List index out of bounds (1)",
         1,
         1,
         freshNews,
         kOldAds},
    };
    for (const Case &c : cases) {
        Fixture f;
        const QByteArray path = c.feed == News ? VendorSite::kNewsPath : VendorSite::kAdsPath;
        f.site.setFault(path, c.fault);
        if (c.fault == Fault::None) (c.feed == News ? f.site.setNews(c.items) : f.site.setAds(c.items));
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        const QStringList boxes = f.boxes();
        ASSERT_EQ(boxes.size(), 1) << c.what << ": " << boxes.join(u'\n').toStdString();
        if (!QString(c.message).isEmpty()) EXPECT_EQ(boxes[0], c.message) << c.what;
        else EXPECT_FALSE(boxes[0].isEmpty()) << c.what;
        EXPECT_EQ(f.site.hits(VendorSite::kNewsPath), c.newsHits) << c.what;
        EXPECT_EQ(f.site.hits(VendorSite::kAdsPath), c.adsHits) << c.what;
        EXPECT_EQ(f.rows(QStringLiteral("news")), c.news) << c.what;
        EXPECT_EQ(f.rows(QStringLiteral("news_ad")), c.ads) << c.what;
        // The refresh's own box does not stop start-up: the picture of the stored last row is
        // shown and the rest of the sequence runs.
        EXPECT_FALSE(control<ClickLabel>(form, "imgLogo")->pixmap().isNull()) << c.what;
        EXPECT_EQ(control<QLabel>(form, "lbl8")->text(), QStringLiteral("数据更新时间:2024-05-20")) << c.what;
        EXPECT_FALSE(control<ClickLabel>(form, "lbl9")->text().isEmpty()) << c.what;
    }
}

// A feed that moved is loaded from its new address; the picture's redirect is never followed
// (see PictureFailuresStopStartUp).
TEST(Feed, FeedsThatMovedAreFollowed) {
    Fixture f;
    f.site.setFault(VendorSite::kNewsPath, Fault::Moved);
    f.site.setFault(VendorSite::kAdsPath, Fault::Moved);
    MainWindow form;
    ASSERT_TRUE(feedsSettled(form));
    EXPECT_EQ(f.boxes(), QStringList());
    EXPECT_EQ(f.site.hits(VendorSite::kNewsPath), 1);
    EXPECT_EQ(f.site.hits(QByteArray(VendorSite::kMovedPrefix) + VendorSite::kNewsPath), 1);
    EXPECT_EQ(f.rows(QStringLiteral("news")).size(), 3);
    EXPECT_EQ(f.rows(QStringLiteral("news_ad")).size(), 3);
    EXPECT_FALSE(control<ClickLabel>(form, "imgLogo")->pixmap().isNull());
}

TEST(Feed, AnEmptyNewsFeedEmptiesTheNewsAndTheAdvertisementsAreStillRead) {
    Fixture f;
    f.site.setNews({});
    MainWindow form;
    ASSERT_TRUE(feedsSettled(form));
    EXPECT_EQ(f.rows(QStringLiteral("news")), QStringList());
    EXPECT_EQ(f.site.hits(VendorSite::kAdsPath), 1);
    EXPECT_EQ(f.rows(QStringLiteral("news_ad")).size(), 3);
    // With no news the ticker stays idle and start-up goes on.
    EXPECT_EQ(f.boxes(), QStringList());
    form.ticker()->advance();
}

// A picture that fails is said and leaves the banner empty; the rest of start-up has run.
TEST(Feed, PictureFailuresLeaveTheBannerEmpty) {
    struct Case {
        Fault fault;
        QString message;
    } cases[] = {
        {Fault::NotFound, "HTTP/1.1 404 Not Found"},
        {Fault::Redirect, "HTTP/1.1 302 Found"},
        {Fault::NotJpeg, "图片不是可读取的 JPEG 图像：Not a JPEG file: starts with 0x3c 0x21"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.site.setFault(VendorSite::kPicturePath, c.fault);
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        EXPECT_EQ(f.boxes(), QStringList{c.message});
        EXPECT_TRUE(control<ClickLabel>(form, "imgLogo")->pixmap().isNull());
        EXPECT_TRUE(form.banner()->address().isEmpty());
        EXPECT_EQ(control<QLabel>(form, "lbl8")->text(), QStringLiteral("数据更新时间:2024-05-20"));
        EXPECT_EQ(f.rows(QStringLiteral("news")).size(), 3) << "the refresh itself stays done";
    }
}

TEST(Feed, AnEmptyPictureShowsNothingAndKeepsTheLink) {
    Fixture f;
    f.site.setFault(VendorSite::kPicturePath, Fault::Empty);
    MainWindow form;
    ASSERT_TRUE(feedsSettled(form));
    EXPECT_TRUE(f.boxes().isEmpty());
    EXPECT_TRUE(control<ClickLabel>(form, "imgLogo")->pixmap().isNull());
    EXPECT_EQ(form.banner()->address(), f.site.root() + QStringLiteral("/ad/customs.html"));
    EXPECT_FALSE(control<QLabel>(form, "lbl8")->text().isEmpty());
}

TEST(Feed, TheStoredLastAdvertisementRowDecides) {
    // No advertisement in the feed: the kept rows remain and the last of them is used.
    struct Case {
        const char *what;
        QString keptRows;
        QString message;
        QString link; // when no message
    } cases[] = {
        {"null link", "('{root}/ad/banner.jpg',null,'0')",
         "Could not convert variant of type (Null) into type (String)", ""},
        {"null picture", "(null,'{root}/a.html','0')", "Could not convert variant of type (Null) into type (String)",
         ""},
        {"earlier null row", "(null,null,'0'),('{root}/ad/banner.jpg','{root}/b.html','0')", "", "{root}/b.html"},
        {"no rows: the local banner", "", "", "{root}/ad/customs.html"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.db.exec(QStringLiteral("delete from news_ad"));
        if (!QString(c.keptRows).isEmpty())
            f.db.exec(QStringLiteral("insert into news_ad values ") +
                      QString(c.keptRows).replace("{root}", f.site.root()));
        f.site.setAds({});
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(f.boxes().isEmpty()) << c.what << ": " << f.boxes().join(u'\n').toStdString();
            EXPECT_EQ(form.banner()->address(), QString(c.link).replace("{root}", f.site.root())) << c.what;
            EXPECT_EQ(control<ClickLabel>(form, "imgLogo")->pixmap().size(), QSize(385, 65)) << c.what;
        } else {
            EXPECT_EQ(f.boxes(), QStringList{c.message}) << c.what;
            EXPECT_EQ(f.site.hits(VendorSite::kPicturePath), 0) << c.what;
        }
    }
}

// A site that accepts connections and never answers holds up the vendor step for a bounded time
// only, and the window not at all: its date and first rows are there at once.
TEST(Feed, ASilentSiteNeverHoldsTheWindow) {
    Fixture f;
    for (const char *path : {VendorSite::kNewsPath, VendorSite::kAdsPath, VendorSite::kPicturePath})
        f.site.setFault(path, Fault::Hang);
    QElapsedTimer clock;
    clock.start();
    MainWindow form;
    const qint64 ready = clock.elapsed();
    EXPECT_EQ(control<QLabel>(form, "lbl8")->text(), QStringLiteral("数据更新时间:2024-05-20"));
    EXPECT_EQ(control<DataGrid>(form, "dbgrd3")->model()->rowCount(), 1);
    ASSERT_TRUE(feedsSettled(form));
    const qint64 settled = clock.elapsed();
    std::cout << "against a silent site the window was ready in " << ready << " ms, its vendor step took " << settled
              << " ms\n";
    EXPECT_LT(settled, 15000);
    EXPECT_LT(ready * 4, settled); // three requests' timeouts of 3 s, none of them the window's
    EXPECT_EQ(f.site.hits(VendorSite::kNewsPath), 2);
    EXPECT_EQ(f.site.hits(VendorSite::kAdsPath), 0);
    EXPECT_EQ(f.rows(QStringLiteral("news")), kOldNews);
    EXPECT_EQ(f.rows(QStringLiteral("news_ad")), kOldAds);
    const QStringList boxes = f.boxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes[0], QStringLiteral("{root}/download/secretSecurityDownload-0529.html 在 3 秒内没有应答。"));
    EXPECT_EQ(boxes[1], QStringLiteral("{root}/ad/banner.jpg 在 3 秒内没有应答。"));
}

// Another desk importing holds the database's write lock: the window starts at once, and the
// news are stored when the lock is let go.
TEST(Feed, AWriterElsewhereNeverHoldsTheWindow) {
    Fixture f;
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherDesk"));
    other.setDatabaseName(f.db.file());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec(QStringLiteral("begin immediate")));
    QElapsedTimer clock;
    clock.start();
    {
        MainWindow form;
        const qint64 ready = clock.elapsed();
        EXPECT_EQ(control<QLabel>(form, "lbl8")->text(), QStringLiteral("数据更新时间:2024-05-20"));
        QTest::qWait(1500);
        EXPECT_TRUE(form.feedsPending());
        ASSERT_TRUE(lock.exec(QStringLiteral("commit")));
        ASSERT_TRUE(feedsSettled(form));
        std::cout << "with the lock held for 1.5 s the window was ready in " << ready << " ms\n";
        EXPECT_LT(ready, 1500); // held, it would have waited for the commit below
        EXPECT_EQ(f.boxes(), QStringList());
        const QStringList news = f.rows(QStringLiteral("news"));
        ASSERT_EQ(news.size(), 3);
        EXPECT_NE(news, kOldNews);
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text(), news[0].section(u'|', 1));
    }
    lock.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("otherDesk"));
}

namespace {
// The ticker against the news table: every stored title in the table's order, the first shown
// with its id, and a click on it opening that item's page; an empty table shows nothing and a
// click opens nothing.
void expectTickerShowsTheTable(Fixture &f, MainWindow &form, const char *what) {
    QStringList ids, titles;
    for (const QString &row : f.rows(QStringLiteral("news"))) {
        ids << row.section(u'|', 0, 0);
        titles << row.section(u'|', 1);
    }
    EXPECT_EQ(form.ticker()->titles(), titles) << what;
    EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text(), titles.value(0)) << what;
    EXPECT_EQ(form.ticker()->shownId(), ids.value(0)) << what;
    f.platform.opened.clear();
    click(control<ClickLabel>(form, "lbl9"));
    const QStringList opened =
        ids.isEmpty()
            ? QStringList()
            : QStringList{f.site.root() + QStringLiteral("//news/viewNews-") + ids[0] + QStringLiteral(".html")};
    EXPECT_EQ(f.platform.opened, opened) << what;
}
} // namespace

// Whatever the site does after the news are stored, the ticker shows what the news table holds:
// never a title an earlier run stored and the refresh deleted.
TEST(Feed, TheTickerShowsWhatTheNewsTableHoldsAfterEveryOutcome) {
    const QStringList freshNews{"101|海关总署公告：2024年进出口商品归类调整", "102|申报要素填报常见问题解答",
                                "103|O'Neil报关行：协定税率使用指南"};
    struct Case {
        const char *what;
        QByteArray path;
        Fault fault;
        bool emptyNews;
        int boxes;
        QStringList news;
    } cases[] = {
        {"all answered", {}, Fault::None, false, 0, freshNews},
        {"news stored, advertisement feed 404", VendorSite::kAdsPath, Fault::NotFound, false, 1, freshNews},
        {"news stored, advertisement feed malformed", VendorSite::kAdsPath, Fault::MalformedXml, false, 1, freshNews},
        {"picture 404", VendorSite::kPicturePath, Fault::NotFound, false, 1, freshNews},
        {"picture not JPEG", VendorSite::kPicturePath, Fault::NotJpeg, false, 1, freshNews},
        {"news feed empty", {}, Fault::None, true, 0, {}},
        {"news feed malformed: the stored news stay", VendorSite::kNewsPath, Fault::MalformedXml, false, 1, kOldNews},
    };
    for (const Case &c : cases) {
        Fixture f;
        if (!c.path.isEmpty()) f.site.setFault(c.path, c.fault);
        if (c.emptyNews) f.site.setNews({});
        MainWindow form;
        form.show();
        // The stored news are shown at once, before the site answers.
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text(), QStringLiteral("旧新闻一")) << c.what;
        ASSERT_TRUE(feedsSettled(form)) << c.what;
        EXPECT_EQ(f.boxes().size(), c.boxes) << c.what << ": " << f.boxes().join(u'\n').toStdString();
        EXPECT_EQ(f.rows(QStringLiteral("news")), c.news) << c.what;
        expectTickerShowsTheTable(f, form, c.what);
        // Idle without titles; round the titles with them.
        form.ticker()->advance();
        EXPECT_EQ(control<ClickLabel>(form, "lbl9")->text(), c.news.isEmpty() ? QString() : c.news[0].section(u'|', 1))
            << c.what;
    }
}

// A title is text, however it is written: markup in it is neither drawn large nor made into a
// picture of a local file.
TEST(Feed, NewsTitlesShowAsTheCharactersTheyAre) {
    Fixture f;
    QImage big(300, 200, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString picturePath = f.db.dir() + QStringLiteral("big.png");
    ASSERT_TRUE(big.save(picturePath, "PNG"));
    // Spaces are dropped from a feed's fields; a full-width space is not.
    const QStringList titles{QStringLiteral("<h1>大标题</h1>"), QStringLiteral("<img　src=%1>").arg(picturePath),
                             QStringLiteral("<b>粗</b>&amp;<br>下一行")};
    f.site.setNews({{"1", titles[0]}, {"2", titles[1]}, {"3", titles[2]}});
    MainWindow form;
    form.show();
    ASSERT_TRUE(feedsSettled(form));
    ClickLabel *ticker = control<ClickLabel>(form, "lbl9");
    const QFontMetrics metrics(ticker->font());
    for (const QString &title : titles) {
        form.ticker()->advance(); // the first title is shown at start and again at the first step
        ASSERT_EQ(ticker->text(), title);
        // One line of the ticker's own font, as wide as the characters themselves.
        EXPECT_LT(ticker->height(), metrics.height() * 3 / 2) << title.toStdString();
        EXPECT_GE(ticker->width(), metrics.horizontalAdvance(title) - 2) << title.toStdString();
        const QImage shown = ticker->grab().toImage();
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y)
                ASSERT_NE(shown.pixel(x, y), qRgb(255, 0, 0)) << "the local picture is drawn: " << title.toStdString();
    }
}

// The feeds come over plain HTTP: a link to a file, a script, a share or a program opens nothing,
// a picture is fetched only from a web address, and a news id stays inside its page's name.
TEST(Feed, AFeedsLinksLeadOnlyToWebPages) {
    const struct {
        QString link;
        bool opens;
    } links[] = {
        {"file:///etc/passwd", false},          {"javascript:alert(document.cookie)", false},
        {"smb://10.0.0.5/share/x.exe", false},  {"/usr/bin/xterm", false},
        {"https://zendrik.cn/ad/x.html", true},
    };
    for (const auto &l : links) {
        Fixture f;
        f.site.setAds({{QStringLiteral("{root}/ad/banner.jpg"), l.link}});
        MainWindow form;
        form.show();
        ASSERT_TRUE(feedsSettled(form));
        const std::string what = l.link.toStdString();
        EXPECT_EQ(f.boxes(), QStringList()) << what;
        // The picture shows; a refused link leaves it leading nowhere.
        EXPECT_FALSE(control<ClickLabel>(form, "imgLogo")->pixmap().isNull()) << what;
        EXPECT_EQ(control<ClickLabel>(form, "imgLogo")->cursor().shape(),
                  l.opens ? Qt::PointingHandCursor : Qt::ArrowCursor)
            << what;
        click(control<ClickLabel>(form, "imgLogo"));
        EXPECT_EQ(f.platform.opened, l.opens ? QStringList{l.link} : QStringList()) << what;
    }

    // A real picture on this machine, which a fetch of a file address would show.
    for (const QString &address : {QStringLiteral("file://{dir}local.jpg"), QStringLiteral("{dir}local.jpg"),
                                   QStringLiteral("smb://127.0.0.1/ad/banner.jpg")}) {
        Fixture f;
        QFile local(f.db.dir() + QStringLiteral("local.jpg"));
        ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write(VendorSite::drawBanner()) > 0);
        local.close();
        const QString picture = QString(address).replace(QStringLiteral("{dir}"), f.db.dir());
        f.site.setAds({{picture, QStringLiteral("{root}/ad/customs.html")}});
        MainWindow form;
        ASSERT_TRUE(feedsSettled(form));
        EXPECT_EQ(f.boxes(), QStringList{QStringLiteral("地址“%1”不是 http 或 https 网址，不予获取。").arg(picture)});
        EXPECT_EQ(f.site.hits(VendorSite::kPicturePath), 0);
        EXPECT_TRUE(control<ClickLabel>(form, "imgLogo")->pixmap().isNull());
    }

    Fixture f;
    f.site.setNews({{QStringLiteral("../../x?y=@evil#z"), QStringLiteral("标题")}});
    MainWindow form;
    form.show();
    ASSERT_TRUE(feedsSettled(form));
    click(control<ClickLabel>(form, "lbl9"));
    EXPECT_EQ(f.platform.opened,
              QStringList{f.site.root() + QStringLiteral("//news/viewNews-..%2F..%2Fx%3Fy%3D%40evil%23z.html")});
}
