#pragma once

#include "core/model/ScanIpModel.h"
#include "core/util/Result.h"
#include "miner/worker/IsolateMultiMessageData.h"

#include <QList>
#include <QObject>
#include <QStringList>

class FanOut;

// One batch of commands over the command workers: its own fan-out, its start time and the
// addresses that succeeded and failed. Runs share nothing, so batches may overlap.
class CommandRun : public QObject
{
    Q_OBJECT

public:
    explicit CommandRun(QObject *parent = nullptr);

    // One command worker per shard, each given `prototype` with its shard. True while the
    // workers run; false when there was no shard (the run is over at once and reports
    // nothing); an error when the workers could not start.
    Result<bool> start(const QList<QList<ScanIpModel>> &shards, const IsolateMultiMessageData &prototype);

    bool isRunning() const;
    const QStringList &successList() const { return m_successList; }
    const QStringList &failList() const { return m_failList; }

signals:
    // The last worker has finished and every worker of the run has been ended.
    void finished();

private:
    // Sorts one batch of worker results into the two lists.
    void _parseResult(const QStringList &batch);

    FanOut *m_fanOut;
    QStringList m_successList;
    QStringList m_failList;
};
