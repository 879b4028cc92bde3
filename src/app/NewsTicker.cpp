#include "app/NewsTicker.h"

#include "chrome/ClickLabel.h"
#include "chrome/Fonts.h"
#include "chrome/LinkLook.h"
#include "data/Query.h"
#include "feeds/VendorFeeds.h"
#include "platform/Platform.h"

NewsTicker::NewsTicker(QWidget *client) : QObject(client) {
    setObjectName(QStringLiteral("newsTicker"));
    label_ = new ClickLabel(client);
    label_->setObjectName(QStringLiteral("lbl9"));
    label_->move(400, 540);
    label_->setFont(Fonts::tahoma8());
    // A title is the feed's text, never markup: "<h1>" or an "<img>" of a local file shows as
    // the characters it is.
    label_->setTextFormat(Qt::PlainText);
    LinkLook::followHover(label_);
    connect(label_, &ClickLabel::clicked, this, [this] {
        if (!showing_) return;
        const QString page = VendorFeeds::newsPage(Platform::instance().vendorRoot(), shownId_);
        if (!page.isEmpty()) Platform::instance().openAddress(page);
    });
    timer_.setObjectName(QStringLiteral("tmr1"));
    timer_.setInterval(5000);
    connect(&timer_, &QTimer::timeout, this, &NewsTicker::advance);
    timer_.start();
}

QWidget *NewsTicker::label() const { return label_; }

void NewsTicker::load(Connection &connection) {
    // Read whole before anything changes: a row that cannot be read leaves the ticker as it was.
    Query news(QStringLiteral("qry9"));
    news.open(connection, QStringLiteral("select * from news"));
    QStringList ids, titles;
    for (; !news.eof(); news.next()) {
        ids.append(news.asString(QStringLiteral("id")));
        titles.append(news.asString(QStringLiteral("title")));
    }
    ids_ = ids;
    titles_ = titles;
    next_ = 0;
    if (!titles_.isEmpty()) {
        show(0);
        return;
    }
    // No news: nothing of an earlier title stays shown or clickable.
    label_->clear();
    label_->adjustSize();
    shownId_.clear();
    showing_ = false;
}

void NewsTicker::clear() {
    ids_.clear();
    titles_.clear();
}

void NewsTicker::advance() {
    if (titles_.isEmpty()) return;
    if (next_ >= titles_.size()) next_ = 0;
    show(next_);
    ++next_;
}

void NewsTicker::show(int index) {
    label_->setText(titles_.at(index));
    label_->adjustSize();
    shownId_ = ids_.at(index);
    showing_ = true;
}
