#pragma once

#include "miner/worker/IsolateData.h"
#include "miner/worker/IsolateWorker.h"

#include <QStringList>

// The scan worker: asks each address of its shard, one after another, whether a miner of
// either family answers there, and sends the raw replies to the spawner in windows of 100
// addresses. It parses and stores nothing.
//
// A result text is {"key":address,"value":[five texts]}: statistics, version, pools and
// network replies and the family tag ("tarsio" or "antminer"), empty texts where a family
// has no such reply; "未响应", three empty texts and "unknown" when no miner answered.
class ScanWorker : public IsolateWorker
{
    Q_OBJECT

public:
    static constexpr int windowSize = 100;

    ScanWorker(IsolateData data, QString name);

    static QStringList noMinerResult();
    // The compact JSON text of one address's result.
    static QString resultText(const QString &ip, const QStringList &value);

protected:
    void work() override;

private:
    void _isolatePing();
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
};
