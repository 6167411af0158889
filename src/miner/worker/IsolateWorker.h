#pragma once

#include "miner/worker/WorkerMessage.h"

#include <QStringList>
#include <QThread>

// A background worker: one thread per shard of a fan-out. It owns a copy of its start record,
// shares no memory with the spawner or other workers and talks to the spawner only through
// `message`, which is emitted on the worker's thread and delivered queued on the spawner's.
// A stop request (requestInterruption) is seen between requests; `pause` and the TCP client's
// waits end early when one comes. The thread is never terminated by force.
class IsolateWorker : public QThread
{
    Q_OBJECT

public:
    explicit IsolateWorker(QString name);

    // "Isolate-" followed by the shard's number from 1.
    const QString &name() const { return m_name; }

signals:
    void message(const WorkerMessage &message);

protected:
    // The worker's own work, on its own thread. The kind-1 message follows it.
    virtual void work() = 0;

    void send(int kind, const QVariant &payload);
    bool stopRequested() const { return isInterruptionRequested(); }
    // Waits ms milliseconds in short slices; false when a stop request ended the wait.
    bool pause(int ms) const;
    // A shard of more than 10 devices whose commands reboot them waits 10 to 30 seconds
    // (picked at random, logged after `logPrefix`) before it starts, so a large batch does
    // not reboot a farm at once. False when a stop request ended the wait.
    bool stormGuard(qsizetype devices, bool reboots, const QString &logPrefix) const;

private:
    void run() final;

    const QString m_name;
    const int m_stormGuardMinMs;
    const int m_stormGuardMaxMs;
};
