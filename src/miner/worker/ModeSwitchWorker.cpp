/*
 * Sends a list of mode commands to each device in turn and gathers at most one result text per
 * device. The work starts only if stormGuard agrees; then runDevice talks to one device at a time
 * and, for a V410 board, passes each command through forV410 first. The texts collect in a window
 * list that the walk's second callback sends and empties. An interruption travels back through
 * `go`, which ends the walk.
 */
#include "ModeSwitchWorker.h"

#include "core/constant/HiConstant.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"
#include "miner/worker/CommandWorker.h"

#include <algorithm>
#include <utility>

namespace {

const QString kLog = QStringLiteral(u"[更改模式] - ");
const QString kNormal = QStringLiteral("ascset|0,workmode,0");
const QString kPerformance = QStringLiteral("ascset|0,workmode,1");
const QString kPowerMode = QStringLiteral("ascset|0,workmode,2");
const QString kV410PowerMode = QStringLiteral("ascset|0,workmode,set,0");
const QString kPowerLevel = QStringLiteral("ascset|0,power-level-set,");
const QString kV410Level = QStringLiteral("ascset|0,worklevel,set,");

bool isV410(const ScanIpModel &device)
{
    return device.cpuType && device.cpuType->contains(QLatin1String("V410"));
}

} // namespace

ModeSwitchWorker::ModeSwitchWorker(IsolateMultiMessageData data, QString name)
    : IsolateWorker(std::move(name))
    , m_data(std::move(data))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_connectTimeoutMs(Timeouts::current().tcpConnectMs)
    , m_lastRebootPauseMs(Timeouts::current().lastRebootPauseMs)
    , m_commandPauseMs(Timeouts::current().modeCommandPauseMs)
{
}

std::optional<QString> ModeSwitchWorker::forV410(const QString &command)
{
    QString text = command;
    if (text.contains(kPerformance) || text.contains(kNormal))
        return std::nullopt;
    if (text.contains(kPowerMode))
        text.replace(kPowerMode, kV410PowerMode);
    if (text.contains(kPowerLevel)) {
        text.replace(kPowerLevel, kV410Level);
        // The level is whatever follows the new prefix: "ascset|0,power-level-set,3" has become
        // "ascset|0,worklevel,set,3", so "3" is looked up in the mapping. A level the mapping does
        // not know becomes "0", while one mapped to "16" makes the caller skip the command.
        const QString level = text.mid(text.indexOf(kV410Level) + kV410Level.size());
        const QString board = HiConstant::valueOf(HiConstant::powerLevelMappingListTxt(), level).value_or(QStringLiteral("0"));
        if (board == u"16")
            return std::nullopt;
        text = kV410Level + board;
    }
    return text;
}

void ModeSwitchWorker::work()
{
    _isolateMultiSwitchMode();
}

void ModeSwitchWorker::_isolateMultiSwitchMode()
{
    if (!stormGuard(m_data.ips.size(), m_data.cmdList.contains(CommandWorker::rebootCommand), kLog))
        return;
    const QList<ScanIpModel> &devices = m_data.ips;
    QStringList window;
    walkInWindows(
        devices.size(),
        [&](qsizetype i) {
            bool go = true;
            const ScanIpModel &device = devices.at(i);
            const std::optional<QString> result = runDevice(device, go);
            // An interrupted device adds nothing to the window, and false ends the walk.
            if (!go)
                return false;
            if (result)
                window.append(CommandWorker::resultText(device.ip.value_or(QString()), *result));
            return true;
        },
        [&] { send(WorkerMessage::Results, std::exchange(window, {})); });
}

std::optional<QString> ModeSwitchWorker::runDevice(const ScanIpModel &device, bool &go)
{
    const bool v410 = isV410(device);
    const QString ip = device.ip.value_or(QString());
    const int port = static_cast<int>(device.port.value_or(4028));
    const QString &reboot = CommandWorker::rebootCommand;

    // A copy for each device, because translated commands are written back into it; the next
    // device must start from the original texts.
    QStringList copy = m_data.cmdList;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (stopRequested()) {
            go = false;
            return std::nullopt;
        }
        QString text = copy.at(i);
        if (v410) {
            const std::optional<QString> translated = forV410(text);
            if (!translated)
                continue;
            text = *translated;
            // The comparison with copy.last() below needs the translated text in the list.
            // Otherwise a final "ascset|0,workmode,2", sent as "ascset|0,workmode,set,0", would
            // not be recognised as the last command and its reply would not be returned.
            copy[i] = text;
        }
        const bool last = text == copy.last();
        const bool finalReboot = last && text == reboot;
        if (finalReboot) {
            logger.i(kLog + QStringLiteral(u"最后一条指令是重启, 延时100毫秒: ") + text);
            if (!pause(m_lastRebootPauseMs)) {
                go = false;
                return std::nullopt;
            }
        }

        const TcpUtils::Reply reply = TcpUtils::sendTcpRequest(ip, port, text, m_replyTimeoutMs, m_connectTimeoutMs);
        // The pause comes before the reply is judged, so an interruption here drops a reply that
        // has already arrived.
        if (!pause(m_commandPauseMs)) {
            go = false;
            return std::nullopt;
        }
        if (!reply || reply->isEmpty())
            return CommandWorker::noAnswer;
        // Any reply that is not empty is the result of a final reboot; the success and failure
        // marks below are not looked for.
        if (finalReboot) {
            logger.i(kLog + QStringLiteral(u"最后一条指令是重启: ") + text + QStringLiteral(u" , 返回值是: ") + LogText::outside(*reply));
            return *reply;
        }
        // Tested before the success marks, so a reply that holds both "failed" and "STATUS=S" is a
        // failure. A failure ends the device, and its remaining commands are not sent.
        if (reply->contains(QLatin1String("failed"))) {
            logger.i(kLog + QStringLiteral(u"指令执行失败: ") + text + QStringLiteral(u" , 返回值是: ") + LogText::outside(*reply));
            return CommandWorker::failed;
        }
        // One of the three marks is enough; a reply with none of them counts as a failure even
        // though the miner answered.
        if (!reply->contains(QLatin1String("success")) && !reply->contains(QLatin1String("STATUS=I"))
            && !reply->contains(QLatin1String("STATUS=S"))) {
            logger.i(kLog + QStringLiteral(u"指令执行失败了: ") + text + QStringLiteral(u" , 返回值是: ") + LogText::outside(*reply));
            return CommandWorker::failed;
        }
        logger.i(kLog + QStringLiteral(u"指令执行成功: ") + text + QStringLiteral(u" , 返回值是: ") + LogText::outside(*reply));
        if (last)
            return *reply;
    }
    // Reached when the command list is empty or when its last command was skipped for a V410
    // board.
    return std::nullopt;
}
