#pragma once

#include <QDeadlineTimer>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>

class IsolateWorker;

// Starts the workers of a run from a thread of its own, so the spawner's event loop goes on
// meanwhile: on a busy machine a couple of hundred thread starts take the starting thread a
// large part of a second, because every new thread preempts it.
//
// Jobs run one at a time, in the order they were handed over, and the workers of a job in
// their order. Until a job's `done` has run, the workers it has not started belong to the
// job: the spawner must not delete them, and only the job starts them. A started worker is
// the spawner's again (the job does not touch it afterwards), so a stop request reaches it
// through the worker itself, started or not.
namespace WorkerStarter {

struct Outcome
{
    // Workers [0, started) were started; the others were not.
    qsizetype started = 0;
    // Worker `started` could not start (else the job was cancelled, or every worker started).
    bool failed = false;
};

// Starts the workers, in order, until `cancel` is set. Then `done` runs on the caller's thread (which must run an event
// loop). Call it on the spawner's thread.
void start(QList<IsolateWorker *> workers, std::shared_ptr<std::atomic_bool> cancel, std::function<void(Outcome)> done);

// Starts worker threads until `count` are kept (WorkerThreads::reserve), as a job of its own,
// so the first batch of that many workers finds its threads started. Call it on the
// spawner's thread.
void reserve(int count);

// Whether every job handed over has started its workers or threads (or was cancelled) and
// its `done` has run; on the spawner's thread.
bool isIdle();

// Cancels every job not done yet and waits for the starter thread, at most until `deadline`;
// afterwards no job starts a thread any more. False when the starter did not become idle.
bool cancelAll(QDeadlineTimer deadline);

} // namespace WorkerStarter
