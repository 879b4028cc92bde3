#pragma once
#include <QImage>
#include <QObject>
#include <QString>

class QThread;

// The vendor step of start-up, run off the window's thread: whether the site is there, the news
// and advertisement feeds stored, and the stored advertisement's picture fetched. A silent site
// or a database another desk is writing to then holds only this step, never the window; the
// window shows what the step found when it ends.
class StartupFeeds : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool reachable = false;
        // Why the feeds were not stored anew. A feed's table is stored whole or not at all, so
        // the news may be new when the advertisements failed.
        QString refreshError;
        bool stored = false; // an advertisement row is stored: its picture and link decide
        QImage picture; // null for an empty answer
        QString link; // empty when the stored link is no web address
        QString bannerError; // the stored row or its picture failed: the banner stays empty
    };

    explicit StartupFeeds(QObject *parent = nullptr);
    // Waits for a step still running (every network call has its timeout).
    ~StartupFeeds() override;

    // Starts the step on a connection of its own to the database the string names.
    void start(const QString &connectionString);
    bool running() const { return thread_ != nullptr; }

signals:
    void finished(const StartupFeeds::Outcome &outcome);

private:
    QThread *thread_ = nullptr;
    Outcome outcome_;
};
