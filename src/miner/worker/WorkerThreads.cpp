#include "WorkerThreads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

using WorkerThreads::Task;

struct Pool
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    // Threads waiting for a task; each queued task has one of them.
    qsizetype free = 0;
    bool ending = false;
    std::vector<QThread *> threads;
    unsigned stackSize = 0;
};

Pool &pool()
{
    // Never destroyed: threads may still wait on it while the program ends.
    static Pool *kept = new Pool;
    return *kept;
}

// The next task, or false when the pool is ending the free threads. `counted`: the thread is
// counted as free already.
bool next(Pool &kept, Task &task, bool counted)
{
    std::unique_lock lock(kept.mutex);
    if (!counted)
        ++kept.free;
    kept.wake.wait(lock, [&kept] { return !kept.tasks.empty() || kept.ending; });
    --kept.free;
    if (kept.tasks.empty())
        return false;
    task = std::move(kept.tasks.front());
    kept.tasks.pop_front();
    return true;
}

class KeptThread : public QThread
{
public:
    explicit KeptThread(Task first)
        : m_first(std::move(first))
    {
    }

private:
    void run() override
    {
        Pool &kept = pool();
        Task task = std::move(m_first);
        // A thread started with no task was counted as free when it was started.
        bool counted = !task;
        while (task || next(kept, task, counted)) {
            task();
            task = nullptr;
            counted = false;
            // A task's objects released with deleteLater go now, as they would at a thread's end.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    Task m_first;
};

// A thread with no first task counts as free once it has started, even before it waits: a
// task handed over then waits for it rather than starting another.
bool startThread(Task first)
{
    Pool &kept = pool();
    const bool free = !first;
    auto *thread = new KeptThread(std::move(first));
    thread->setObjectName(QStringLiteral("Worker thread"));
    {
        const std::lock_guard lock(kept.mutex);
        thread->setStackSize(kept.stackSize);
    }
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        delete thread;
        return false;
    }
    const std::lock_guard lock(kept.mutex);
    kept.threads.push_back(thread);
    if (free)
        ++kept.free;
    return true;
}

} // namespace

namespace WorkerThreads {

bool run(Task task)
{
    Pool &kept = pool();
    {
        const std::lock_guard lock(kept.mutex);
        if (kept.free > static_cast<qsizetype>(kept.tasks.size())) {
            kept.tasks.push_back(std::move(task));
            kept.wake.notify_one();
            return true;
        }
    }
    return startThread(std::move(task));
}

bool reserve(int count, const std::atomic_bool &cancel)
{
    Pool &kept = pool();
    while (!cancel.load()) {
        {
            const std::lock_guard lock(kept.mutex);
            if (static_cast<qsizetype>(kept.threads.size()) >= count || kept.ending)
                return true;
        }
        if (!startThread(nullptr))
            return false;
    }
    return true;
}

bool endAll(QDeadlineTimer deadline)
{
    Pool &kept = pool();
    std::vector<QThread *> threads;
    {
        const std::lock_guard lock(kept.mutex);
        kept.ending = true;
        threads = kept.threads;
    }
    kept.wake.notify_all();
    std::vector<QThread *> ended;
    for (QThread *thread : threads) {
        if (thread->wait(deadline))
            ended.push_back(thread);
    }
    const std::lock_guard lock(kept.mutex);
    for (QThread *thread : ended) {
        std::erase(kept.threads, thread);
        delete thread;
    }
    // A thread still busy goes on serving later tasks.
    kept.ending = false;
    return ended.size() == threads.size();
}

qsizetype freeThreads()
{
    const std::lock_guard lock(pool().mutex);
    return pool().free - static_cast<qsizetype>(pool().tasks.size());
}

void setStackSize(unsigned bytes)
{
    const std::lock_guard lock(pool().mutex);
    pool().stackSize = bytes;
}

} // namespace WorkerThreads
