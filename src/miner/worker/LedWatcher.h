#pragma once

#include "core/model/ScanIpModel.h"
#include "miner/worker/IsolateWorker.h"
#include "miner/worker/MessagePort.h"

#include <QList>

// The start record of an LED watcher: the miners still to be found.
struct IsolateKillableData
{
    QList<ScanIpModel> ips;
};

// The LED watcher of an IP change: polls the locator LED of each miner of its shard in
// turn, one query at a time with a short gap after each, until every miner was found lit
// or the text "stop" arrives on its own port. A miner found lit has its LED switched off,
// is watched no more and is reported as [0, its address]. A miner that answers the query
// with an error status has no LED query on this port: it is never lit, watched no more and
// not reported. The first message is [2, the port]; "stop" ends the watching after the poll
// that is running, which may still report.
class LedWatcher : public IsolateWorker
{
    Q_OBJECT

public:
    static const QString stopText; // "stop"

    LedWatcher(IsolateKillableData data, QString name);

    // The query a device is asked, and whether its reply says the LED is lit (never for a
    // reply with an error status).
    static QString queryCommand(const ScanIpModel &device);
    static bool isLit(const ScanIpModel &device, const QString &reply);

protected:
    void work() override;

private:
    void _isolateWhilePing();
    // Takes what arrived on the port; true once "stop" came.
    bool readPort(const MessagePort &port);

    const IsolateKillableData m_data;
    const int m_replyTimeoutMs;
    const int m_connectTimeoutMs;
    const int m_pollGapMs;
};
