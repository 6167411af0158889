#pragma once

#include "core/model/ScanIpModel.h"
#include "core/util/Result.h"
#include "miner/worker/IsolateMultiMessageData.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class FanOut;
class IsolateWorker;

// One batch of commands over the command workers (or another worker of the same messages,
// such as the mode-switch worker): its own fan-out, its start time and the addresses that
// succeeded and failed. Runs share nothing, so batches may overlap.
class CommandRun : public QObject
{
    Q_OBJECT

public:
    using MakeWorker = std::function<IsolateWorker *(IsolateMultiMessageData data, const QString &name)>;

    explicit CommandRun(QObject *parent = nullptr);

    // One worker per shard, each given `prototype` with its shard; made by `make`, command
    // workers when none is given. The threads start off the caller's thread, so the window
    // goes on meanwhile. True while the workers run; false when there was no shard (the run
    // is over at once and reports nothing); a worker that cannot start is reported by
    // `startFailed`.
    Result<bool> start(const QList<QList<ScanIpModel>> &shards, const IsolateMultiMessageData &prototype,
                       const MakeWorker &make = {});

    bool isRunning() const;
    const QStringList &successList() const { return m_successList; }
    const QStringList &failList() const { return m_failList; }

signals:
    // The last worker has finished and every worker of the run has been ended.
    void finished();
    // A worker could not start (the error names it); the run has ended without results.
    void startFailed(const QString &error);

private:
    // Sorts one batch of worker results into the two lists.
    void _parseResult(const QStringList &batch);

    FanOut *m_fanOut;
    QStringList m_successList;
    QStringList m_failList;
};
