#pragma once

#include "core/model/PingDataModel.h"
#include "miner/worker/IsolateWorker.h"

#include <QList>

// The developer test page's probe worker: sends each target's message to its address and
// port, one after another, and reports "<name> = <count>" after every window of 100.
class PingWorker : public IsolateWorker
{
    Q_OBJECT

public:
    PingWorker(QList<PingDataModel> targets, QString name);

protected:
    void work() override;

private:
    const QList<PingDataModel> m_targets;
    const int m_replyTimeoutMs;
    const int m_connectTimeoutMs;
};
