#pragma once

#include "core/helpers/HiUtils.h"
#include "core/util/Result.h"
#include "miner/worker/IsolateWorker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <memory>

// The spawner side of every batch of background workers (scans, commands, upgrades, mode
// switches, LED watching). One run: the devices are cut into shards, one worker per shard
// ("Isolate-1", "Isolate-2", ...), and the workers' messages are handled here on the
// spawner's event loop, one at a time. When the last worker has sent its finished message the
// run ends every worker and reports `finished`.
//
// Each run has an identity. `stop`, a new `start` or the destruction of the fan-out ends the
// run; a message of an ended run that arrives later is dropped, so it changes nothing.
class FanOut : public QObject
{
    Q_OBJECT

public:
    explicit FanOut(QObject *parent = nullptr);
    ~FanOut() override;

    // k = min(n, threadCount) and consecutive shards of ceil(n / k) devices, the last one
    // shorter, so there may be fewer than k shards. No device gives no shard.
    template<typename Device>
    static QList<QList<Device>> shards(const QList<Device> &devices, int threadCount);
    // The name of the worker of the shard at `index` (from 0).
    static QString workerName(int index);

    // Kind 2 belongs to the upgrade and LED runs; in other runs it is an invalid message.
    void setAcceptsKind2(bool accepts) { m_acceptsKind2 = accepts; }
    // The workers of later runs are started from a starter thread, so `start` returns at once
    // and the spawner's event loop goes on while they start. A worker that cannot start then
    // ends the run and is reported by `startFailed` instead of by `start`'s result.
    void setStartsInBackground(bool background) { m_startsInBackground = background; }

    // Ends any run still held and starts the given workers as a new run; the fan-out takes
    // them over. The result is the run's identity, or an error when a worker could not start
    // (then nothing of the run keeps running). With no worker the run ends at once, reporting
    // nothing.
    Result<quint64> start(QList<IsolateWorker *> workers);
    // One worker per shard, made by make(shard, name).
    template<typename Device, typename MakeWorker>
    Result<quint64> start(const QList<QList<Device>> &shards, MakeWorker make);

    // Ends the run: every worker is asked to stop, and no later message of it is handled.
    void stop();

    bool isRunning() const { return m_running > 0; }
    quint64 runId() const { return m_runId; }
    int runningWorkers() const { return m_running; }
    // Milliseconds since the epoch at the start of the run.
    qint64 startedAtMs() const { return m_startedAtMs; }

    // Asks every worker of every fan-out to stop, waits for them and then ends the kept worker
    // threads, at most timeoutMs in all; for the end of the program and of a test. True when
    // all have ended.
    static bool endAllWorkers(int timeoutMs);

signals:
    // A kind-0 payload of the current run.
    void resultsReceived(quint64 runId, const QVariant &payload);
    // A kind-2 payload of the current run (only with setAcceptsKind2).
    void kind2Received(quint64 runId, const QVariant &payload);
    // The last worker of the run has finished; every worker of the run has been ended.
    void finished(quint64 runId);
    // Only when started in the background: a worker of the current run could not start, the
    // error names it, and the run has ended as `stop` ends it.
    void startFailed(quint64 runId, const QString &error);

private:
    void handle(quint64 runId, const WorkerMessage &message);
    void endWorkers();
    void startInBackground(quint64 runId, const QList<IsolateWorker *> &workers);

    QList<QPointer<IsolateWorker>> m_workers;
    quint64 m_runId = 0;
    int m_running = 0;
    qint64 m_startedAtMs = 0;
    bool m_acceptsKind2 = false;
    bool m_startsInBackground = false;
    // Set when the run ends, so its starter job starts no further worker.
    std::shared_ptr<std::atomic_bool> m_cancelStart;
};

template<typename Device>
QList<QList<Device>> FanOut::shards(const QList<Device> &devices, int threadCount)
{
    if (devices.isEmpty())
        return {};
    return HiUtils::splitList(devices, static_cast<int>(std::min<qsizetype>(devices.size(), threadCount)));
}

template<typename Device, typename MakeWorker>
Result<quint64> FanOut::start(const QList<QList<Device>> &shards, MakeWorker make)
{
    QList<IsolateWorker *> workers;
    workers.reserve(shards.size());
    for (qsizetype i = 0; i < shards.size(); ++i)
        workers.append(make(shards.at(i), workerName(static_cast<int>(i))));
    return start(std::move(workers));
}
