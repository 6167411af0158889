/*
 * Asks one miner for its statistics over TCP, builds a fresh record from the reply, and adds what
 * the further replies and the alarm evaluation give. The statistics decide the outcome: without
 * them, or if they can't be parsed, the refresh ends early. Later steps may fail one by one, and
 * each failure is logged while the record keeps what it has. Requests run one after another on the
 * calling thread, and the alarm step comes after the pools are filled because it reads their
 * addresses from the record.
 */
#include "MachineDetailWorker.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/alarm/AlarmEvaluator.h"
#include "miner/detail/MachineDetailRefresh.h"
#include "miner/net/TcpUtils.h"
#include "miner/parse/AntminerReplyParser.h"
#include "miner/parse/JsonText.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/parse/PoolUsers.h"
#include "miner/parse/TarsioReplyParser.h"

namespace {

constexpr int kPort = 4028;

const QString kTarsioStatistics = QStringLiteral("estats");
const QString kTarsioVersion = QStringLiteral(R"({"command":"version"})");
const QString kTarsioPools = QStringLiteral(R"({"command":"pools"})");
const QString kTarsioNetwork = QStringLiteral("ascset|0,ip");
const QString kAntminerStatistics = QStringLiteral(R"({"command":"stats","new_api":true})");
const QString kAntminerPools = QStringLiteral(R"({"command":"pools","new_api":true})");

// Holds the address and the time-outs, read once at construction, so that all requests of one
// refresh use the same limits even if the current settings change meanwhile.
class Asker
{
public:
    explicit Asker(const QString &ip)
        : m_ip(ip)
        , m_replyMs(Timeouts::current().tcpReplyMs)
        , m_connectMs(Timeouts::current().tcpConnectMs)
    {
    }

    TcpUtils::Reply operator()(const QString &command) const
    {
        return TcpUtils::sendTcpRequest(m_ip, kPort, command, m_replyMs, m_connectMs);
    }

private:
    const QString m_ip;
    const int m_replyMs;
    const int m_connectMs;
};

// Treats a missing reply and an empty one alike: neither has anything to parse.
bool present(const TcpUtils::Reply &reply)
{
    return reply.has_value() && !reply->isEmpty();
}

// Takes a parser's outcome directly: without an error it does nothing, so callers need no check of
// their own.
void logContinue(const QString &what, const std::optional<QString> &error)
{
    if (error)
        logger.i(what + QStringLiteral(u"出现异常, 继续 - ") + LogText::outside(*error));
}

// Both give the pools the miner listed, as the alarm evaluation compares them.
ListedPools fillTarsioExtras(const Asker &ask, MachineLogModel &record, PoolUsers &users)
{
    // Stays empty when the pools request brings no text, which makes the alarm evaluation skip its
    // pool triggers instead of reporting a mismatch.
    ListedPools listed;
    if (const auto version = ask(kTarsioVersion); present(version))
        logContinue(QStringLiteral(u"解析Version日志数据"), TarsioReplyParser::fillVersion(record, *version));
    if (const auto pools = ask(kTarsioPools); present(pools)) {
        const auto error = TarsioReplyParser::fillPools(record, *pools, users);
        logContinue(QStringLiteral(u"解析Pools日志数据"), error);
        // The parse error is passed along with the users, so a failed fill still goes through the
        // same decision on what counts as listed.
        listed = listedPools(*pools, error, users);
    }
    if (const auto network = ask(kTarsioNetwork); present(network))
        logContinue(QStringLiteral(u"解析IP日志数据"), TarsioReplyParser::fillNetwork(record, *network));
    return listed;
}

ListedPools fillAntminerExtras(const Asker &ask, MachineLogModel &record, PoolUsers &users)
{
    ListedPools listed;
    const auto pools = ask(kAntminerPools);
    // A missing reply is logged here, while an empty one is passed over in silence; both leave
    // `listed` empty.
    if (!pools) {
        logContinue(QStringLiteral(u"解析Pools日志数据"), QStringLiteral("no reply"));
    } else if (!pools->isEmpty()) {
        const auto error = AntminerReplyParser::fillPools(record, *pools, users);
        logContinue(QStringLiteral(u"解析Pools日志数据"), error);
        listed = listedPools(*pools, error, users);
        // Only the first pool counts as the active one here; what was filled stays.
        if (record.pool2StratumActive)
            record.pool2StratumActive = 0;
        if (record.pool3StratumActive)
            record.pool3StratumActive = 0;
    }
    // This road sends no network request, so the three fields are given an empty text.
    record.ipProtocol = QString();
    record.mask = QString();
    record.gateway = QString();
    return listed;
}

// The two families differ in their parser; the Statistics road shares the one of the Tarsio road.
Result<MachineLogModel> statisticsRecord(MachineDetailRoad road, const QString &reply)
{
    if (road != MachineDetailRoad::Antminer)
        return ParseMachineLogUtils::parse(reply);
    MachineLogModel record;
    if (const auto error = MachineDetailWorker::fillAntminerStatistics(record, reply))
        return Result<MachineLogModel>::fail(*error);
    return Result<MachineLogModel>::ok(std::move(record));
}

} // namespace

MachineDetailWorker::MachineDetailWorker(MachineDetailRequest request, QString name)
    : IsolateWorker(std::move(name))
    , m_request(std::move(request))
{
}

void MachineDetailWorker::work()
{
    // One message goes out whatever the outcome, since refresh() reports failures inside its
    // reply.
    send(WorkerMessage::Results, QVariant::fromValue(refresh(m_request)));
}

MachineDetailReply MachineDetailWorker::refresh(const MachineDetailRequest &request)
{
    const MachineLogModel &row = request.row;
    const Asker ask(row.ip.value_or(QString()));
    MachineDetailReply reply;
    // The Reply road names no family, so the row's machine-type label decides which statistics
    // command is sent. The other roads fix the command themselves, whatever the label says.
    const bool antminer = request.road == MachineDetailRoad::Antminer
        || (request.road == MachineDetailRoad::Reply && MachineDetailRefresh::roadOf(row) == MachineDetailRoad::Antminer);
    const auto statistics = ask(antminer ? kAntminerStatistics : kTarsioStatistics);
    // The untouched default reply means "no answer": empty statistics and a failed record with an
    // empty error.
    if (!present(statistics))
        return reply;
    // Stored before parsing, so the caller still gets the raw text when the record fails.
    reply.statistics = *statistics;
    if (request.road == MachineDetailRoad::Reply)
        return reply;

    Result<MachineLogModel> parsed = statisticsRecord(request.road, *statistics);
    if (!parsed) {
        // Logged before the result is moved into the reply, because the move may leave its error
        // text empty.
        logger.i(LogText::outside(parsed.error()));
        reply.record = std::move(parsed);
        return reply;
    }
    MachineLogModel record = std::move(parsed).value();
    record.id = row.id;
    record.ip = row.ip;
    record.placeId = row.placeId;
    record.machineType = row.machineType;

    // The Statistics road stops at the parsed record: it asks nothing more and sets neither alarms
    // nor worker.
    if (request.road != MachineDetailRoad::Statistics) {
        PoolUsers users;
        const ListedPools listed = request.road == MachineDetailRoad::Tarsio ? fillTarsioExtras(ask, record, users)
                                                                             : fillAntminerExtras(ask, record, users);
        // Must follow the fill, which supplies the pool addresses compared here.
        const auto alarms = AlarmEvaluator::parseException(record, listed, request.triggers, request.pools);
        if (alarms) {
            // Alarm string and worker are set together or not at all; a failed evaluation still
            // leaves a successful record.
            record.execType = alarms.value();
            record.worker = users[0];
        } else {
            logContinue(QStringLiteral(u"解析告警信息数据"), alarms.error());
        }
    }
    // Comes last, so the alarm comparison has seen the texts as they were parsed.
    record.cutLongTexts();
    reply.record = Result<MachineLogModel>::ok(std::move(record));
    return reply;
}

std::optional<QString> MachineDetailWorker::fillAntminerStatistics(MachineLogModel &record, const QString &reply)
{
    if (const auto error = AntminerReplyParser::fillStatistics(record, reply))
        return error;
    // The scan's reading has checked the shape down to the chains' chip temperatures.
    const nlohmann::json json = JsonText::decode(reply).value();
    // The unchecked accesses from here on rely on fillStatistics having succeeded, so this part
    // must stay behind the early return above.
    const nlohmann::json &chains = *JsonText::member(JsonText::member(json, "STATS")->front(), "chain");
    auto dna = JsonText::asText(JsonText::member(chains.front(), "sn"));
    if (!dna)
        return QStringLiteral("\"sn\": ") + dna.error();
    record.dna = std::move(dna).value();

    // One list per board that has readings. Boards with {60, 64}, no reading and {71, 70} give
    // {{60, 64}, {71, 70}}, so a position in this list is not a board number.
    QList<QList<qint64>> chips;
    for (const nlohmann::json &chain : chains) {
        QList<qint64> temperatures;
        // As in a scan, a chip whose sensor is not there is left out, and so is a board
        // without any chip reading: the other boards keep their maxima.
        for (const nlohmann::json &value : *JsonText::member(chain, "temp_chip")) {
            const qint64 celsius = JsonText::asWhole(value).value();
            if (ParseMachineLogUtils::isReading(static_cast<double>(celsius)))
                temperatures.append(celsius);
        }
        if (!temperatures.isEmpty())
            chips.append(std::move(temperatures));
    }
    record.mtmax = ParseMachineLogUtils::parseMaxTempAntminer(chips);
    return std::nullopt;
}
