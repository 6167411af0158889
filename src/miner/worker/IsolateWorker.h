#pragma once

#include "miner/worker/WorkerMessage.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A background worker: one per shard of a fan-out, run on a worker thread (WorkerThreads)
// that is kept for later workers once this one has ended. It owns a copy of its start record,
// shares no memory with the spawner or other workers and talks to the spawner only through
// `message`, which is emitted on the worker's thread and delivered queued on the spawner's.
// A stop request (requestInterruption) is seen between requests; `pause` and the TCP client's
// waits end early when one comes. The work is never ended by force.
//
// The worker object lives on the spawner's thread and must not be deleted while it runs.
class IsolateWorker : public QObject
{
    Q_OBJECT

public:
    // Results travel in windows of at most this many devices.
    static constexpr int windowSize = 100;

    explicit IsolateWorker(QString name);

    // "Isolate-" followed by the shard's number from 1.
    const QString &name() const { return m_name; }

    // Runs the work on a worker thread; once only. False when no thread could be started for
    // it: then the work never runs.
    bool start();
    // Asks the work to stop; it sees the request between requests and in every wait.
    void requestInterruption();
    // Whether the work has ended, waiting for it at most until `deadline`. A worker never
    // started has nothing to wait for.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) const;

signals:
    void message(const WorkerMessage &message);
    // The work has ended (its kind-1 message came first); emitted on the worker's thread.
    void finished();

protected:
    // The worker's own work, on its thread. The kind-1 message follows it.
    virtual void work() = 0;

    void send(int kind, const QVariant &payload);
    bool stopRequested() const;
    // Waits ms milliseconds in short slices; false when a stop request ended the wait.
    bool pause(int ms) const;
    // A shard of more than 10 devices whose commands reboot them waits 10 to 30 seconds
    // (picked at random, logged after `logPrefix`) before it starts, so a large batch does
    // not reboot a farm at once. False when a stop request ended the wait.
    bool stormGuard(qsizetype devices, bool reboots, const QString &logPrefix) const;

    // The windowed device loop of the batch and scan workers: the devices 0 .. count-1 one
    // after another, each handled by `device`, which adds its results to the window being
    // filled and returns false when the work is to end there. `sendWindow` sends that window
    // and starts the next one: after every `windowSize` devices, after the last one, and,
    // with `maxWaitMs`, as soon as a device ends once the window's first device was taken up
    // that long ago, so slow devices do not hold back what the others answered. A stop
    // request ends the loop before the next device; a window cut short is not sent.
    void walkInWindows(qsizetype count, const std::function<bool(qsizetype index)> &device,
                       const std::function<void()> &sendWindow, std::optional<int> maxWaitMs = std::nullopt) const;

private:
    struct State;

    void run();

    const QString m_name;
    const int m_stormGuardMinMs;
    const int m_stormGuardMaxMs;
    // Shared with the task on the worker thread, which may still finish with it while the
    // spawner deletes the worker object once the work has ended.
    const std::shared_ptr<State> m_state;
};
