#include "PingWorker.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"

PingWorker::PingWorker(QList<PingDataModel> targets, QString name)
    : IsolateWorker(std::move(name))
    , m_targets(std::move(targets))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_connectTimeoutMs(Timeouts::current().tcpConnectMs)
{
}

void PingWorker::work()
{
    for (qsizetype start = 0; start < m_targets.size() && !stopRequested(); start += windowSize) {
        const QList<PingDataModel> window = m_targets.mid(start, windowSize);
        for (const PingDataModel &target : window) {
            if (stopRequested())
                return;
            const TcpUtils::Reply reply =
                TcpUtils::sendTcpRequest(target.ip.value_or(QString()), static_cast<int>(target.port.value_or(0)),
                                         target.message.value_or(QString()), m_replyTimeoutMs, m_connectTimeoutMs);
            logger.i(QStringLiteral(u"ping 响应: ")
                     + (reply ? LogText::outside(*reply) : QStringLiteral("No response received")));
        }
        send(WorkerMessage::Results, name() + QStringLiteral(" = ") + QString::number(window.size()));
    }
}
