#pragma once

#include "miner/worker/IsolateData.h"
#include "miner/worker/IsolateWorker.h"

#include "core/model/MachineLogModel.h"
#include "miner/parse/UnreadableReplies.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

// One window of a scan worker's results: how many addresses it covers, answered or not, the
// records of the miners that answered, in address order, and the miners whose answers could
// not be read into a record.
struct ScanWindow
{
    int addresses = 0;
    QList<MachineLogModel> records;
    QList<UnreadableReply> unreadable;
};

Q_DECLARE_METATYPE(ScanWindow)

// The scan worker: asks each address of its shard, one after another, whether a miner of
// either family answers there, parses what a miner answered into its record, and sends the
// records to the spawner in windows of 100 addresses, or sooner once a window's first address
// was taken up a second ago: in a shard of slow miners every window would otherwise wait for
// the shard's end, and the table would stay empty meanwhile. It stores nothing. The records
// are made here so the spawner's thread, the window's, only hands them on to be stored.
//
// An address's result is five texts: statistics, version, pools and network replies and the
// family tag ("tarsio" or "antminer"), empty texts where a family has no such reply;
// "未响应", three empty texts and "unknown" when no miner answered.
class ScanWorker : public IsolateWorker
{
    Q_OBJECT

public:
    ScanWorker(IsolateData data, QString name);

    static QStringList noMinerResult();

protected:
    void work() override;

private:
    void _isolatePing();
    // The five texts of one address.
    QStringList _unifiedMinerScan(const ScanIpModel &device) const;
    QString _getTarsioVersionData(const ScanIpModel &device) const;
    QString _getTarsioPoolsData(const ScanIpModel &device) const;
    QString _getTarsioIpData(const ScanIpModel &device) const;
    QString _getAntminerPoolsData(const ScanIpModel &device) const;
    // One request; no reply gives no text.
    std::optional<QString> request(const ScanIpModel &device, const QString &command) const;

    const IsolateData m_data;
    const int m_replyTimeoutMs;
    const int m_connectTimeoutMs;
    const int m_batchWaitMs;
};
