#include "feeds/VendorFeeds.h"

#include "data/AppError.h"
#include "data/Query.h"
#include "feeds/FeedRefresh.h"
#include "feeds/JpegDecode.h"
#include "feeds/WebAddress.h"
#include "updates/XmlDocument.h"

#include <optional>

namespace VendorFeeds {
namespace {
// A feed is fetched whole, then parsed; either failing is a failed load. Like any document
// loaded from an address it may have moved: a few redirects are followed.
XmlDocument loadFeed(const QString &address) {
    HttpFetch::Limits feedLimits = limits();
    feedLimits.maxRedirects = 5;
    return XmlDocument::fromBytes(HttpFetch::get(address, feedLimits), address);
}
} // namespace

HttpFetch::Limits limits() {
    HttpFetch::Limits siteLimits;
    siteLimits.timeoutMs = 3000;
    return siteLimits;
}

void refresh(Connection &connection, const QString &newsAddress, const QString &adAddress) {
    std::optional<XmlDocument> news;
    try {
        news.emplace(loadFeed(newsAddress));
    } catch (const AppError &) {
        news.emplace(loadFeed(newsAddress)); // a second attempt at once
    }
    FeedRefresh::news(connection, *news);
    FeedRefresh::advertisements(connection, loadFeed(adAddress));
}

QImage picture(const QString &address) { return JpegDecode::decode(HttpFetch::get(address, limits())); }

std::optional<Advert> storedAdvert(Connection &connection) {
    Query stored(QStringLiteral("qry9"));
    stored.open(connection, QStringLiteral("select * from news_ad"));
    if (stored.eof()) return std::nullopt;
    // The picture and its link come from the last row; earlier rows do not matter.
    QVariant picture, link;
    for (; !stored.eof(); stored.next()) {
        picture = stored.value(QStringLiteral("imagename"));
        link = stored.value(QStringLiteral("imageurl"));
    }
    if (picture.isNull() || link.isNull())
        throw AppError(Messages::conversion(QStringLiteral("Null"), QStringLiteral("String")));
    // The feed came over plain HTTP: a link to a file, a script or a program is never handed to
    // the browser; the picture still shows, it just leads nowhere.
    const QString address = link.toString();
    return Advert{picture.toString(), WebAddress::isWeb(address) ? address : QString()};
}

QString newsPage(const QString &root, const QString &id) {
    const QString page = root + QStringLiteral("//news/viewNews-") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                         QStringLiteral(".html");
    return WebAddress::isWeb(page) ? page : QString();
}

} // namespace VendorFeeds
