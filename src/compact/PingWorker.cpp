/*
 * Sends each target's message in turn, logs the reply and reports how many targets each window
 * handled.
 */
#include "PingWorker.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"

#include <utility>

// Both timeouts are read once here, so a whole run uses the same values.
PingWorker::PingWorker(QList<PingDataModel> targets, QString name)
    : IsolateWorker(std::move(name))
    , m_targets(std::move(targets))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_connectTimeoutMs(Timeouts::current().tcpConnectMs)
{
}

void PingWorker::work()
{
    int inWindow = 0;
    walkInWindows(
        m_targets.size(),
        [&](qsizetype i) {
            const PingDataModel &target = m_targets.at(i);
            const TcpUtils::Reply reply =
                TcpUtils::sendTcpRequest(target.ip.value_or(QString()), static_cast<int>(target.port.value_or(0)),
                                         target.message.value_or(QString()), m_replyTimeoutMs, m_connectTimeoutMs);
            logger.i(QStringLiteral(u"ping 响应: ")
                     + (reply ? LogText::outside(*reply) : QStringLiteral("No response received")));
            // Counts targets that gave no reply too. Reporting swaps the count for 0, so after 100
            // targets it sends 100 and the next window starts afresh.
            ++inWindow;
            return true;
        },
        [&] { send(WorkerMessage::Results, name() + QStringLiteral(" = ") + QString::number(std::exchange(inWindow, 0))); });
}
