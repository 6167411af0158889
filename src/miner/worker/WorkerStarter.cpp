#include "WorkerStarter.h"

#include "miner/worker/IsolateWorker.h"

#include <QObject>
#include <QThreadPool>

#include <algorithm>
#include <climits>

namespace {

// One thread, so jobs start in the order they came. It ends itself after a while without work.
QThreadPool &pool()
{
    static QThreadPool *threads = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *threads;
}

// The cancel flags of the jobs whose `done` has not run yet; spawner's thread only.
QList<std::shared_ptr<std::atomic_bool>> &pendingJobs()
{
    static QList<std::shared_ptr<std::atomic_bool>> jobs;
    return jobs;
}

} // namespace

namespace WorkerStarter {

void start(QList<IsolateWorker *> workers, std::shared_ptr<std::atomic_bool> cancel, std::function<void(Outcome)> done)
{
    pendingJobs().append(cancel);
    // Lives on the caller's thread until `done` has run there.
    auto *receiver = new QObject;
    pool().start([workers = std::move(workers), cancel, done = std::move(done), receiver] {
        Outcome outcome;
        for (IsolateWorker *worker : workers) {
            if (cancel->load())
                break;
            worker->start();
            if (!worker->isRunning() && !worker->isFinished()) {
                outcome.failed = true;
                break;
            }
            ++outcome.started;
            // The spawner may have asked the run to stop while this thread was being created.
            if (cancel->load())
                worker->requestInterruption();
        }
        QMetaObject::invokeMethod(
            receiver,
            [receiver, cancel, done, outcome] {
                pendingJobs().removeOne(cancel);
                delete receiver;
                done(outcome);
            },
            Qt::QueuedConnection);
    });
}

bool isIdle()
{
    return pendingJobs().isEmpty();
}

bool cancelAll(QDeadlineTimer deadline)
{
    for (const std::shared_ptr<std::atomic_bool> &cancel : std::as_const(pendingJobs()))
        cancel->store(true);
    return pool().waitForDone(static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX)));
}

} // namespace WorkerStarter
