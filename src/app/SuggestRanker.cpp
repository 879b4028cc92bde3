/*
 * Ranks descriptions on a thread of its own through a Worker that lives there and holds that
 * thread's connection and index. rank() numbers each request with the atomic asked_ and queues a
 * lambda to the worker. The lambda reopens the connection when the connection string changes,
 * builds the index lazily and posts the result back to this object's thread. A result is emitted
 * only if its number is still the latest. forget() queues the index reset behind any pending
 * rankings.
 */
#include "app/SuggestRanker.h"

#include "data/AppError.h"
#include "data/Connection.h"

#include <QThread>
#include <memory>

namespace {
// What lives on the ranking thread, made and destroyed there.
class Worker : public QObject {
public:
    std::unique_ptr<Connection> connection;
    // Members are destroyed in reverse order of declaration, so the index goes before the
    // connection it reads through.
    std::unique_ptr<SuggestIndex> index; // reads through the connection: destroyed first
};
} // namespace

SuggestRanker::SuggestRanker(QObject *parent) : QObject(parent), thread_(new QThread(this)), worker_(new Worker) {
    thread_->setObjectName(QStringLiteral("suggest"));
    worker_->moveToThread(thread_);
    // Deleted on its thread, after the last ranking, with the connection it opened there.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

SuggestRanker::~SuggestRanker() {
    thread_->quit();
    // Waiting here keeps the worker thread from running a ranking lambda that still reads asked_
    // once this object is gone.
    thread_->wait();
}

void SuggestRanker::rank(const QString &connectionString, const QString &description, int top) {
    // For example, a request for A takes ticket 1 and a request for B takes ticket 2. A's lambda
    // then finds asked_ at 2 and returns without searching.
    const quint64 ticket = ++asked_;
    auto *worker = static_cast<Worker *>(worker_);
    QMetaObject::invokeMethod(worker_, [this, worker, ticket, connectionString, description, top] {
        if (ticket != asked_) return; // another description came while this one waited
        QList<Suggestion> lines;
        QString error;
        try {
            if (!worker->connection || worker->connection->connectionString() != connectionString) {
                // The index is dropped before the connection it reads through is replaced.
                worker->index.reset();
                worker->connection = std::make_unique<Connection>(QStringLiteral("suggest"));
                worker->connection->setConnectionString(connectionString);
            }
            if (!worker->index) worker->index = std::make_unique<SuggestIndex>(*worker->connection);
            lines = worker->index->suggest(description, top);
        } catch (const AppError &e) {
            // Only AppError is caught. The index is dropped so the next ranking builds a fresh
            // one, and the lines stay empty.
            worker->index.reset();
            error = e.message();
        }
        QMetaObject::invokeMethod(this, [this, ticket, lines, error] {
            // A second check: drop() or a later rank() made while this search ran also discards
            // the answer.
            if (ticket == asked_) emit ranked(lines, error);
        });
    });
}

void SuggestRanker::forget() {
    auto *worker = static_cast<Worker *>(worker_);
    // Queued on the worker's thread behind any rankings already waiting there.
    QMetaObject::invokeMethod(worker_, [worker] { worker->index.reset(); });
}
