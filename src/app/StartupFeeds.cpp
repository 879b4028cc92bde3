/*
 * Runs the vendor step on a thread made by QThread::create and hands its Outcome back on this
 * object's thread. run checks whether the site answers first and, when it does not, returns an
 * outcome holding only that. Otherwise it refreshes the feeds and reads the stored advertisement
 * on a connection of its own, each in its own try so one failure keeps the other's result. start
 * ignores calls while a thread exists; the finished handler clears it and emits the outcome.
 */
#include "app/StartupFeeds.h"

#include "data/AppError.h"
#include "data/Connection.h"
#include "feeds/VendorFeeds.h"
#include "platform/Platform.h"

#include <QThread>

namespace {

StartupFeeds::Outcome run(const QString &connectionString) {
    StartupFeeds::Outcome o;
    // An empty path gives the vendor's base address, tried before any feed is fetched.
    o.reachable = Platform::instance().isReachable(Platform::instance().vendorAddress(QString()));
    if (!o.reachable) return o;
    // Made inside run, the connection is opened, used and closed on the step's thread only.
    Connection connection(QStringLiteral("startupFeeds"));
    connection.setConnectionString(connectionString);
    try {
        VendorFeeds::refresh(
            connection,
            Platform::instance().vendorAddress(QStringLiteral("/download/secretSecurityDownload-0529.html")),
            Platform::instance().vendorAddress(QStringLiteral("/download/secretSecurityDownload-7981.html")));
    } catch (const AppError &e) {
        o.refreshError = e.message();
    }
    try {
        // The picture and link are filled only when a row is stored; otherwise stored stays false.
        if (const auto stored = VendorFeeds::storedAdvert(connection)) {
            o.stored = true;
            o.picture = VendorFeeds::picture(stored->picture);
            o.link = stored->link;
        }
    } catch (const AppError &e) {
        o.bannerError = e.message();
    }
    return o;
}

} // namespace

StartupFeeds::StartupFeeds(QObject *parent) : QObject(parent) {}

StartupFeeds::~StartupFeeds() {
    if (!thread_) return;
    // Blocks until run returns, so the lambda never writes outcome_ into a destroyed object.
    thread_->wait();
    delete thread_;
}

void StartupFeeds::start(const QString &connectionString) {
    // Only one step at a time; once finished clears thread_, start may run again.
    if (thread_) return;
    thread_ = QThread::create([this, connectionString] { outcome_ = run(connectionString); });
    // Delivered on this object's thread once the step's thread has ended.
    connect(thread_, &QThread::finished, this, [this] {
        // The thread object is inside its own signal here, so it is deleted later; nulling thread_
        // keeps the destructor from waiting on it or deleting it again.
        thread_->deleteLater();
        thread_ = nullptr;
        emit finished(outcome_);
    });
    thread_->start();
}
