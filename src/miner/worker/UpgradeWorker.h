#pragma once

#include "miner/net/HttpClient.h"
#include "miner/worker/IsolateWorker.h"
#include "miner/worker/UpgradeMessageData.h"

#include <QStringList>

// The firmware upgrade worker: each device of its shard in turn, by one of three roads:
// Antminers (machine-type label "蚂蚁矿机") and V410 boards get the whole file in one HTTP
// upload; the maker's other miners get the packets over the management port, one request
// each, and then the reboot, unless the reply to the last packet says "failed".
//
// Before each device it sends [2, the device's JSON]; after each window of 100 devices,
// [0, the result texts]. A device normally has one result; on the TCP road an unanswered
// reboot adds "未响应" after the reply to the last packet.
class UpgradeWorker : public IsolateWorker
{
    Q_OBJECT

public:
    UpgradeWorker(UpgradeMessageData data, QString name);

    // A new client for one upload: the upload's time limits, three repeats after a
    // time-out or a connection error, the retry gap between them.
    static HttpClient createHttpInstance();
    // The status of an upload from what the miner answered.
    static QString v410Status(const HttpOutcome &outcome);
    static QString antminerStatus(const HttpOutcome &outcome);
    // Whether a miner's last result from this worker says its image went through: an upload
    // that reads "Success", or a reply to the last packet that is neither a refusal nor a
    // failure; not an unanswered request.
    static bool upgraded(const QString &result);

protected:
    void work() override;

private:
    void _isolateMultiUpgrade();
    HttpUpload firmwareUpload() const;
    QStringList _httpUpgrade(const ScanIpModel &device, const HttpUpload &file) const;
    QStringList _httpUpgradeAntminer(const ScanIpModel &device, const HttpUpload &file) const;
    // The results of the TCP road; false in `go` when a stop request ended it.
    QStringList tcpUpgrade(const ScanIpModel &device, bool &go) const;

    const UpgradeMessageData m_data;
    const int m_replyTimeoutMs;
    const int m_lastPacketReplyMs;
    const int m_connectTimeoutMs;
    const int m_lastRebootPauseMs;
    qint64 m_startedAtMs = 0;
};
