/*
 * Probes addresses one at a time and turns the replies into records. _isolatePing walks the shard
 * and gets five texts per address from _unifiedMinerScan, which tries one miner family and then
 * the other. ScanResultParser makes a record of the texts; where it cannot, a miner that did
 * answer is noted as unreadable. Records, unreadable miners and the address count gather in one
 * ScanWindow, which the walk's second callback sends and resets.
 */
#include "ScanWorker.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"

#include <exception>
#include <utility>

namespace {

const QString kNoAnswer = QStringLiteral(u"未响应");
const QString kTarsioTag = QStringLiteral("tarsio");
const QString kAntminerTag = QStringLiteral("antminer");

// A reply counts only when present and not empty.
bool present(const std::optional<QString> &reply)
{
    return reply.has_value() && !reply->isEmpty();
}

// The family test looks at the lower-case form only; stored replies keep their case.
bool mentionsTarsio(const QString &reply)
{
    const QString lower = reply.toLower();
    return lower.contains(QLatin1String("dna")) || lower.contains(kTarsioTag);
}

} // namespace

ScanWorker::ScanWorker(IsolateData data, QString name)
    : IsolateWorker(std::move(name))
    , m_data(std::move(data))
    , m_replyTimeoutMs(Timeouts::current().tcpReplyMs)
    , m_connectTimeoutMs(Timeouts::current().tcpConnectMs)
    , m_batchWaitMs(Timeouts::current().scanBatchWaitMs)
{
}

QStringList ScanWorker::noMinerResult()
{
    return {kNoAnswer, QString(), QString(), QString(), QStringLiteral("unknown")};
}

void ScanWorker::work()
{
    _isolatePing();
}

void ScanWorker::_isolatePing()
{
    const QList<ScanIpModel> &devices = m_data.ips;
    ScanWindow window;
    walkInWindows(
        devices.size(),
        [&](qsizetype i) {
            const ScanIpModel &device = devices.at(i);
            QStringList value;
            // An exception costs only this address: it is treated as if no miner had answered,
            // still counts in the window, and the walk goes on.
            try {
                value = _unifiedMinerScan(device);
            } catch (const std::exception &error) {
                logger.i(QStringLiteral(u"扫描机器出现异常: ") + QString::fromUtf8(error.what()));
                value = noMinerResult();
            }
            ++window.addresses;
            const QString ip = device.ip.value_or(QString());
            // The parser is asked for a record first. Only when there is none does it matter
            // whether anything answered, and a silent address adds to neither list.
            if (std::optional<MachineLogModel> record = ScanResultParser::parseResult(ip, value, m_data.parse))
                window.records.append(std::move(*record));
            else if (ScanResultParser::answered(value))
                window.unreadable.append({ip, ScanResultParser::familyTag(value)});
            return true;
        },
        [&] { send(WorkerMessage::Results, QVariant::fromValue(std::exchange(window, {}))); }, m_batchWaitMs);
}

QStringList ScanWorker::_unifiedMinerScan(const ScanIpModel &device) const
{
    // The maker's road.
    const std::optional<QString> estats = request(device, QStringLiteral("estats"));
    // A missing or empty reply, or one without the family's words, leads on to the second probe.
    // The three further requests go only to a miner recognised here; if one of them gets no reply,
    // its text is empty and the family tag stays.
    if (present(estats) && mentionsTarsio(*estats)) {
        const QString version = _getTarsioVersionData(device);
        const QString pools = _getTarsioPoolsData(device);
        const QString network = _getTarsioIpData(device);
        return {*estats, version, pools, network, kTarsioTag};
    }
    // Spares the second probe's wait after a stop request; the address then counts as one without
    // a miner.
    if (stopRequested())
        return noMinerResult();

    // The Antminer road. A reply that does mention the maker's words is no Antminer.
    const std::optional<QString> stats = request(device, QStringLiteral("{\"command\":\"stats\",\"new_api\":true}"));
    // The empty texts hold the places of version and network, so the pools reply stays third and
    // the tag fifth for both families.
    if (present(stats) && !mentionsTarsio(*stats))
        return {*stats, QString(), _getAntminerPoolsData(device), QString(), kAntminerTag};
    return noMinerResult();
}

QString ScanWorker::_getTarsioVersionData(const ScanIpModel &device) const
{
    return request(device, QStringLiteral("{\"command\":\"version\"}")).value_or(QString());
}

QString ScanWorker::_getTarsioPoolsData(const ScanIpModel &device) const
{
    return request(device, QStringLiteral("{\"command\":\"pools\"}")).value_or(QString());
}

QString ScanWorker::_getTarsioIpData(const ScanIpModel &device) const
{
    return request(device, QStringLiteral("ascset|0,ip")).value_or(QString());
}

QString ScanWorker::_getAntminerPoolsData(const ScanIpModel &device) const
{
    return request(device, QStringLiteral("{\"command\":\"pools\",\"new_api\":true}")).value_or(QString());
}

// A device without a port is asked on 4028.
std::optional<QString> ScanWorker::request(const ScanIpModel &device, const QString &command) const
{
    return TcpUtils::sendTcpRequest(device.ip.value_or(QString()), static_cast<int>(device.port.value_or(4028)),
                                    command, m_replyTimeoutMs, m_connectTimeoutMs);
}
