#pragma once
#include "suggest/SuggestIndex.h"

#include <QObject>
#include <atomic>

class QThread;

// Ranks descriptions away from the window's thread: a long description, or one of many common
// words, can take the search a second on a large history, and the window must not stop for it.
// The ranking runs on a thread of its own with a connection of its own (a connection serves the
// thread that opened it); the answer comes back on the window's thread.
class SuggestRanker : public QObject {
    Q_OBJECT
public:
    explicit SuggestRanker(QObject *parent);
    // Waits for a ranking under way to end.
    ~SuggestRanker() override;

    // Ranks the `top` best lines for the description on the database the connection string
    // names. Only the answer to the last description asked for comes, as ranked().
    void rank(const QString &connectionString, const QString &description, int top);
    // The data changed (an import): the tariff and the history are read again at the next ranking.
    void forget();
    // The answer of a ranking under way is not wanted any more.
    void drop() { ++asked_; }

signals:
    // `error`: why the database could not be read; the lines are then empty.
    void ranked(const QList<Suggestion> &lines, const QString &error);

private:
    QThread *thread_;
    QObject *worker_; // lives on thread_: its connection and index are used there only
    std::atomic<quint64> asked_{0}; // the last description's number: earlier ones are skipped
};
