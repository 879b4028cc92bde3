#pragma once
#include <QObject>
#include <QString>
#include <optional>

class ClickLabel;
class QImage;
class Connection;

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
    struct Stored {
        QString picture; // the picture's address
        QString link;
    };
    // The last stored advertisement (fetched from the site); none when none is stored. Throws
    // AppError, also for a row without picture or link. Safe off the window's thread.
    static std::optional<Stored> storedAdvert(Connection &connection);
    // A fetched advertisement picture (null: an empty answer, nothing drawn) and its link.
    void showPicture(const QImage &image, const QString &link);
    // Where a click on the banner goes.
    const QString &address() const { return address_; }

signals:
    // Clicked: the address is opened next.
    void clicked();

private:
    ClickLabel *picture_;
    QString address_;
};
