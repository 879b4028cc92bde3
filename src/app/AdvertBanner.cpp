/*
 * Builds the header's clickable advertisement picture and keeps the address a click on it opens.
 * The constructor places a ClickLabel on the client area with no address, and each click emits
 * clicked before opening the address, if there is one. showFallback loads a bitmap beside the
 * executable and links to the vendor page, and showPicture shows or clears a fetched image. Both
 * end in leadTo, which stores the address and sets the cursor to match.
 */
#include "app/AdvertBanner.h"

#include "chrome/ClickLabel.h"
#include "data/AppError.h"
#include "data/DatabasePath.h"
#include "platform/Platform.h"

#include <QFile>
#include <QPixmap>

AdvertBanner::AdvertBanner(QWidget *client) : QObject(client) {
    setObjectName(QStringLiteral("advertBanner"));
    picture_ = new ClickLabel(client);
    picture_->setObjectName(QStringLiteral("imgLogo"));
    picture_->setGeometry(394, 8, 385, 65);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts with no address: the arrow cursor shows and a click opens nothing until a picture is
    // given.
    leadTo(QString());
    connect(picture_, &ClickLabel::clicked, this, [this] {
        emit clicked();
        if (!address_.isEmpty()) Platform::instance().openAddress(address_);
    });
}

void AdvertBanner::leadTo(const QString &address) {
    address_ = address;
    // Only a banner that leads somewhere looks like a link.
    picture_->setCursor(address.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void AdvertBanner::showFallback() {
    const QString path = DatabasePath::besideExecutable(QStringLiteral("images\\banner.bmp"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppError(Messages::cannotOpenFile(path, file.errorString()));
    QPixmap banner;
    // The whole file is decoded as BMP; on a throw the label keeps its previous picture and
    // address.
    if (!banner.loadFromData(file.readAll(), "BMP"))
        throw AppError(Messages::cannotOpenFile(path, QStringLiteral("该文件不是可读取的位图。")));
    picture_->setPixmap(banner);
    leadTo(Platform::instance().vendorAddress(QStringLiteral("/ad/customs.html")));
}

void AdvertBanner::showPicture(const QImage &image, const QString &link) {
    // An empty answer is an empty picture: nothing is drawn over the header.
    if (image.isNull()) picture_->clear();
    else picture_->setPixmap(QPixmap::fromImage(image));
    leadTo(link);
}
