#include "WorkerStarter.h"

#include "miner/worker/IsolateWorker.h"
#include "miner/worker/WorkerThreads.h"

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

// Runs `job` on the starter thread (it heeds `cancel` itself), then `done` with its outcome on
// the caller's thread.
template<typename Job, typename Done>
void hand(std::shared_ptr<std::atomic_bool> cancel, Job job, Done done)
{
    pendingJobs().append(cancel);
    // Lives on the caller's thread until `done` has run there.
    auto *receiver = new QObject;
    pool().start([cancel, job = std::move(job), done = std::move(done), receiver]() mutable {
        auto outcome = job();
        QMetaObject::invokeMethod(
            receiver,
            [receiver, cancel, done = std::move(done), outcome = std::move(outcome)]() mutable {
                pendingJobs().removeOne(cancel);
                delete receiver;
                done(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

} // namespace

namespace WorkerStarter {

void start(QList<IsolateWorker *> workers, std::shared_ptr<std::atomic_bool> cancel, std::function<void(Outcome)> done)
{
    hand(
        cancel,
        [workers = std::move(workers), cancel] {
            Outcome outcome;
            for (IsolateWorker *worker : workers) {
                if (cancel->load())
                    break;
                if (!worker->start()) {
                    outcome.failed = true;
                    break;
                }
                // A started worker may end and be released at once: it is not touched again here.
                ++outcome.started;
            }
            return outcome;
        },
        std::move(done));
}

void reserve(int count)
{
    auto cancel = std::make_shared<std::atomic_bool>(false);
    hand(
        cancel, [count, cancel] { return WorkerThreads::reserve(count, *cancel); }, [](bool) {});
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
