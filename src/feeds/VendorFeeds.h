#pragma once
#include "feeds/HttpFetch.h"

#include <QImage>
#include <QString>
#include <optional>

class Connection;

// The vendor site as the program reads it at start-up: the news and advertisement feeds stored
// in the lookup database, and the advertisement's picture. Failures throw AppError.
namespace VendorFeeds {

// The site is asked three or four times at start-up (news twice at worst, advertisements,
// picture): a silent site holds start-up up for three requests' timeouts at most.
HttpFetch::Limits limits();
// Stores both feeds; a news feed that fails is asked for once more at once.
void refresh(Connection &connection, const QString &newsAddress, const QString &adAddress);
// The advertisement picture at an address; a null image for an empty answer. Only an http or
// https address is fetched (WebAddress); any other throws AppError.
QImage picture(const QString &address);

struct Advert {
    QString picture; // the picture's address, as stored
    QString link; // where a click goes; empty when the stored link is no web address
};
// The last stored advertisement; none when none is stored. Throws AppError, also for a row
// without picture or link. Safe off the window's thread.
std::optional<Advert> storedAdvert(Connection &connection);

// The vendor site's page of one news item: the id, as the feed gave it, stays inside the page's
// name (it cannot add a path, a query or another host). Empty when the root is no web address.
QString newsPage(const QString &root, const QString &id);

} // namespace VendorFeeds
