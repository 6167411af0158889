#include "LedWatcher.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/worker/CommandWorker.h"

#include <exception>

namespace {

const QString kSwitchOff = QStringLiteral("ascset|0,led,0-0");

bool isV410(const ScanIpModel &device)
{
    return device.cpuType && device.cpuType->contains(QLatin1String("V410"));
}

} // namespace

const QString LedWatcher::stopText = QStringLiteral("stop");

LedWatcher::LedWatcher(IsolateKillableData data, QString name)
    : IsolateWorker(std::move(name))
    , m_data(std::move(data))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_connectTimeoutMs(Timeouts::current().tcpConnectMs)
    , m_pollGapMs(Timeouts::current().ledPollGapMs)
{
}

QString LedWatcher::queryCommand(const ScanIpModel &device)
{
    return isV410(device) ? QStringLiteral("ascset|0,led,0-255") : QStringLiteral("ascset|0,led,0-5");
}

bool LedWatcher::isLit(const ScanIpModel &device, const QString &reply)
{
    if (reply.isEmpty() || CommandWorker::hasErrorStatus(reply))
        return false;
    if (!device.cpuType)
        return true;
    return ParseMachineLogUtils::parseLedStatus(reply) == (isV410(device) ? QStringLiteral("170") : QStringLiteral("1"));
}

void LedWatcher::work()
{
    _isolateWhilePing();
}

bool LedWatcher::readPort(const MessagePort &port)
{
    bool stop = false;
    while (const std::optional<QString> text = port.take()) {
        if (*text != stopText)
            continue;
        stop = true;
        logger.i(name() + QStringLiteral(u" 收到停止指令 isOver = [true]"));
        port.close();
        break;
    }
    return stop;
}

void LedWatcher::_isolateWhilePing()
{
    const MessagePort port;
    send(WorkerMessage::Port, QVariant::fromValue(port));
    QList<ScanIpModel> devices = m_data.ips;
    qsizetype index = 0;
    bool stopped = false;
    while (!devices.isEmpty() && !stopRequested()) {
        if ((stopped = readPort(port)))
            break;
        const ScanIpModel device = devices.at(index);
        const QString ip = device.ip.value_or(QString());
        const int tcpPort = static_cast<int>(device.port.value_or(4028));
        try {
            const TcpUtils::Reply reply
                = TcpUtils::sendTcpRequest(ip, tcpPort, queryCommand(device), m_replyTimeoutMs, m_connectTimeoutMs);
            if (reply && CommandWorker::hasErrorStatus(*reply)) {
                // No LED query on this port (a real Antminer answers it so): this miner can
                // never be found by its LED, and listening does not wait for it.
                logger.i(name() + QStringLiteral(u" 机器不支持灯光查询, 不再监听: ") + ip);
                devices.removeAt(index);
            } else if (reply && isLit(device, *reply)) {
                logger.i(name() + QStringLiteral(u" 找到了开灯的机器ip: ") + ip);
                devices.removeAt(index);
                // The switch-off's reply is not looked at: the miner counts as found all the same.
                TcpUtils::sendTcpRequest(ip, tcpPort, kSwitchOff, m_replyTimeoutMs, m_connectTimeoutMs);
                send(WorkerMessage::Results, ip);
            }
        } catch (const std::exception &error) {
            logger.i(QStringLiteral(u"循环获取灯光信息出现异常: ") + QString::fromUtf8(error.what()));
        }
        index = index + 1 < devices.size() ? index + 1 : 0;
        if (!pause(m_pollGapMs))
            break;
    }
    // The spawner sends "stop" before it ends the run, so a stop request that cut a poll or
    // the gap short still finds the text waiting.
    if (!stopped && stopRequested())
        readPort(port);
    port.close();
    logger.i(QStringLiteral(u"线程结束 ") + name());
}
