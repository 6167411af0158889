/*
 * Brings a firmware image to each device in turn and turns the outcome into result texts.
 * _isolateMultiUpgrade chooses the road by the device's labels: an HTTP upload, whose outcome
 * v410Status or antminerStatus puts into words, or tcpUpgrade, which sends the command list entry
 * by entry. upgraded() judges those same texts, so a change to their wording must be matched
 * there. m_startedAtMs is set before the walk because tcpUpgrade measures from it.
 */
#include "UpgradeWorker.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/HttpUrl.h"
#include "miner/net/TcpUtils.h"
#include "miner/worker/CommandWorker.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringBuilder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

using ordered_json = nlohmann::ordered_json;

const QString kLog = QStringLiteral(u"[升级指令] ");
const QString kHttpError = QStringLiteral("HTTP upgrade error: ");
const QString kHttpSuccess = QStringLiteral("Success");
// Every status of the upload roads but kHttpSuccess starts so.
const QString kHttpStatusHead = QStringLiteral("HTTP upgrade ");

bool isAntminer(const ScanIpModel &device)
{
    return device.machineType && device.machineType->contains(QStringLiteral(u"蚂蚁矿机"));
}

bool isV410(const ScanIpModel &device)
{
    return device.cpuType && device.cpuType->contains(QLatin1String("V410"));
}

QString compactJson(const ordered_json &json)
{
    // With the replace handler, invalid UTF-8 in a text is substituted; the library's default
    // handler would throw.
    return QString::fromStdString(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// The outcome's status for the common cases; none when a 200 response is left to judge.
std::optional<QString> statusBeforeBody(const HttpOutcome &outcome)
{
    if (!outcome)
        return kHttpError + outcome.failure().text;
    const int status = outcome.response().status;
    // Two wordings for an unwanted status: 404 gives "HTTP upgrade error: status code 404", while
    // 204, a success code other than 200, gives "HTTP upgrade failed: 204". Only 200 leaves the
    // body to be judged.
    if (status < 200 || status > 299)
        return kHttpError + QStringLiteral("status code %1").arg(status);
    if (status != 200)
        return QStringLiteral("HTTP upgrade failed: ") + QString::number(status);
    return std::nullopt;
}

QString judgeBody(const QString &body, const QString &confirmation)
{
    return body.contains(confirmation) ? kHttpSuccess : QStringLiteral("HTTP upgrade response invalid: ") + body;
}

} // namespace

UpgradeWorker::UpgradeWorker(UpgradeMessageData data, QString name)
    : IsolateWorker(std::move(name))
    , m_data(std::move(data))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_lastPacketReplyMs(Timeouts::current().upgradeLastPacketReplyMs)
    , m_connectTimeoutMs(Timeouts::current().upgradeConnectMs)
    , m_lastRebootPauseMs(Timeouts::current().lastRebootPauseMs)
{
}

// The limits are read from Timeouts at each call, unlike those of the TCP road, which the
// constructor keeps.
HttpClient UpgradeWorker::createHttpInstance()
{
    const Timeouts &t = Timeouts::current();
    HttpClient::Options options;
    options.connectTimeoutMs = t.httpConnectMs;
    options.sendTimeoutMs = t.httpSendMs;
    options.receiveTimeoutMs = t.httpReceiveMs;
    options.maxRetries = 3;
    options.retryGapMs = t.httpRetryGapMs;
    return HttpClient(options);
}

bool UpgradeWorker::upgraded(const QString &result)
{
    if (result == kHttpSuccess)
        return true;
    // What is left is a failed upload's status or a TCP text. The upload statuses are ruled out by
    // their common head, since one such as "HTTP upgrade response invalid: busy" holds no "failed"
    // to be caught by.
    return result != CommandWorker::noAnswer && !result.startsWith(kHttpStatusHead)
        && !result.contains(QLatin1String("failed")) && !CommandWorker::hasErrorStatus(result);
}

QString UpgradeWorker::v410Status(const HttpOutcome &outcome)
{
    if (const std::optional<QString> status = statusBeforeBody(outcome))
        return *status;
    return judgeBody(QString::fromUtf8(outcome.response().body), QStringLiteral("Upgrade ok(1)"));
}

QString UpgradeWorker::antminerStatus(const HttpOutcome &outcome)
{
    if (const std::optional<QString> status = statusBeforeBody(outcome))
        return *status;
    // A JSON body is judged in its compact form, any other as a quoted JSON text.
    const QByteArray &body = outcome.response().body;
    // With exceptions turned off, a body that is not JSON gives a discarded value here and does
    // not throw.
    const ordered_json parsed = ordered_json::parse(body.toStdString(), nullptr, false);
    // Only objects and arrays count as structured. A bare JSON number or string goes the other way
    // and is quoted whole, like plain text. The confirmation is found in either form: { "msg" :
    // "Upload success" } becomes {"msg":"Upload success"}.
    const bool structured = !parsed.is_discarded() && (parsed.is_object() || parsed.is_array());
    const QString text = structured ? compactJson(parsed) : compactJson(ordered_json(QString::fromUtf8(body).toStdString()));
    return judgeBody(text, QStringLiteral("Upload success"));
}

void UpgradeWorker::work()
{
    _isolateMultiUpgrade();
}

void UpgradeWorker::_isolateMultiUpgrade()
{
    if (!stormGuard(m_data.ips.size(), m_data.cmdList.containsCommand(CommandWorker::rebootCommand), kLog + QStringLiteral("- ")))
        return;
    // One start time for the whole shard: the elapsed time logged for a later device includes the
    // devices before it.
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    const QList<ScanIpModel> &devices = m_data.ips;
    QStringList window;
    walkInWindows(
        devices.size(),
        [&](qsizetype i) {
            const ScanIpModel &device = devices.at(i);
            send(WorkerMessage::Port, compactJson(device.toJson()));
            bool go = true;
            QStringList results;
            // An exception ends only this device's upgrade, which is then reported as unanswered;
            // the walk goes on.
            try {
                if (isAntminer(device))
                    results = _httpUpgradeAntminer(device, firmwareUpload());
                else if (isV410(device))
                    results = _httpUpgrade(device, firmwareUpload());
                else
                    results = tcpUpgrade(device, go);
            } catch (const std::exception &error) {
                logger.i(kLog + QStringLiteral(u"升级异常: ") + QString::fromUtf8(error.what()));
                results = QStringList{CommandWorker::noAnswer};
            }
            // The HTTP roads do not set `go`, so the stop request is asked for here as well. A
            // stop that came while this device was being upgraded drops its results, even those of
            // a completed upload.
            if (!go || stopRequested())
                return false;
            const QString ip = device.ip.value_or(QString());
            // Each result becomes its own text with the same address, in the order they arose, so
            // the device's last text is its latest result.
            for (const QString &result : std::as_const(results))
                window.append(CommandWorker::resultText(ip, result));
            return true;
        },
        [&] { send(WorkerMessage::Results, std::exchange(window, {})); });
}

QStringList UpgradeWorker::tcpUpgrade(const ScanIpModel &device, bool &go) const
{
    const QString ip = device.ip.value_or(QString());
    const int port = static_cast<int>(device.port.value_or(4028));
    const UpgradeCommandList &commands = m_data.cmdList;
    const qsizetype n = commands.size();
    QStringList results;
    for (qsizetype i = 0; i < n; ++i) {
        if (stopRequested()) {
            go = false;
            return results;
        }
        if (i == n - 1 && commands.isTailCommand(i, CommandWorker::rebootCommand)) {
            logger.i(kLog + QStringLiteral(u"- 最后一条指令是重启, 延时100毫秒: ") + CommandWorker::rebootCommand);
            // This point is reached only after the last packet was accepted. An interruption
            // during the pause leaves the reboot unsent.
            if (!pause(m_lastRebootPauseMs)) {
                go = false;
                return results;
            }
        }
        // Relies on the reboot being the only entry after the packets: of 10 entries, index 8 is
        // the last packet and index 9 the reboot. The reply to the last packet has a time limit of
        // its own.
        const bool lastPacket = i == n - 2;
        if (lastPacket) {
            const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_startedAtMs;
            logger.i(kLog + QStringLiteral(u"-------------    文件发送完毕 耗时: [") + QString::number(elapsed) + QLatin1Char(']'));
        }
        const TcpUtils::Reply reply = TcpUtils::retryTcpRequest(ip, port, commands.bytesAt(i),
                                                                lastPacket ? m_lastPacketReplyMs : m_replyTimeoutMs, m_connectTimeoutMs);
        // An unanswered request ends the device at once: neither the packets after it nor the
        // reboot are sent.
        if (!reply || reply->isEmpty()) {
            logger.i(kLog + QStringLiteral(u"失败 break - 返回值: ") + (reply ? LogText::outside(*reply) : QStringLiteral("null")));
            results.append(CommandWorker::noAnswer);
            return results;
        }
        // A packet the miner refused, anywhere in the stream, leaves it without a whole image:
        // no reboot.
        const bool refused = i < commands.packets().size() && CommandWorker::hasErrorStatus(*reply);
        // The reply to an earlier packet becomes a result only when it is a refusal; the reply to
        // the last packet is kept either way. The text "failed" is looked for only in a reply that
        // gets this far, so for an earlier packet the error status alone decides.
        if (refused || lastPacket) {
            if (refused || reply->contains(QLatin1String("failed"))) {
                logger.i(kLog + QStringLiteral(u"升级失败, 跳过重启指令 - 返回值: ") + LogText::outside(*reply));
                results.append(*reply);
                return results;
            }
            results.append(*reply);
        }
        // One line a packet: built in one piece.
        logger.i(kLog % QLatin1Char('[') % QString::number(i + 1) % QLatin1String(" / ") % QString::number(n)
                 % QStringLiteral(u"] 成功 continue - 返回值: ") % LogText::outside(*reply));
    }
    // An answered reboot adds no result of its own, so the reply to the last packet stays the one
    // that upgraded() can judge.
    return results;
}

// The upload's form field is "file", and of a path such as /data/fw.bin only "fw.bin" goes along
// as the name.
HttpUpload UpgradeWorker::firmwareUpload() const
{
    // The bytes that were loaded, whatever became of the file since.
    return {"file", m_data.cmdList.packets().image(), QFileInfo(m_data.file).fileName()};
}

// Gives exactly one status, whether the upload succeeded or not, and uses a new client for each
// device.
QStringList UpgradeWorker::_httpUpgrade(const ScanIpModel &device, const HttpUpload &file) const
{
    const QString url = HttpUrl::minerUrl(device.ip.value_or(QString()), QStringLiteral("/upload"));
    return {v410Status(createHttpInstance().send(HttpRequest::postFile(url, file)))};
}

// Differs from _httpUpgrade in the page and the judge: this answer must hold "Upload success", not
// "Upgrade ok(1)".
QStringList UpgradeWorker::_httpUpgradeAntminer(const ScanIpModel &device, const HttpUpload &file) const
{
    const QString url = HttpUrl::minerUrl(device.ip.value_or(QString()), QStringLiteral("/cgi-bin/upgrade.cgi"));
    return {antminerStatus(createHttpInstance().send(HttpRequest::postFile(url, file)))};
}
