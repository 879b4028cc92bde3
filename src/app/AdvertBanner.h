#pragma once
#include <QObject>
#include <QString>

class ClickLabel;
class QImage;

// The advertisement in the main window's header: the picture of the stored advertisement and the
// address it links to, or the local banner and the site's own page when the site is away or
// stores none.
class AdvertBanner : public QObject {
    Q_OBJECT
public:
    // Makes the banner's picture on the window's client area.
    explicit AdvertBanner(QWidget *client);

    // The local banner and the site's page; throws AppError when the banner cannot be read.
    void showFallback();
    // A fetched advertisement picture (null: an empty answer, nothing drawn) and its link (empty:
    // the feed's link was refused, and a click opens nothing).
    void showPicture(const QImage &image, const QString &link);
    // Where a click on the banner goes; empty: nowhere.
    const QString &address() const { return address_; }

signals:
    // Clicked: the address, if any, is opened next.
    void clicked();

private:
    void leadTo(const QString &address);

    ClickLabel *picture_;
    QString address_;
};
