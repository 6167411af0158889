/*
 * Turns the raw replies of one miner into a single record, in stages that build on each other. The
 * statistics reply must parse first because it creates the record; the version, pool and network
 * steps then write into that same record and hand back a failure as text instead of stopping the
 * work. The pool step also collects the pool users, which the alarm evaluation takes along with
 * the filled record, so it has to run before the alarms.
 */
#include "miner/parse/TarsioReplyParser.h"

#include <array>

#include "core/constant/HiConstant.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "miner/alarm/AlarmEvaluator.h"
#include "miner/model/MachinePoolModel.h"
#include "miner/model/MachineVersionModel.h"
#include "miner/parse/JsonText.h"
#include "miner/parse/ParseMachineLogUtils.h"

namespace {

using M = MachineLogModel;

// One table row tying a pool number to its record fields through pointers to members, so that
// fillPools can write each pool with the same code.
struct PoolFields
{
    const char *number; // the entry's "POOL"
    M::Text M::*url;
    M::Text M::*accepted;
    M::Text M::*rejected;
    M::Text M::*stale;
    M::Text M::*lastShareTime;
    M::Integer M::*stratumActive;
};

// A row's position counts as well as its number: fillPools stores the user of row i in users[i],
// and users[0] becomes the record's worker, so reordering rows would change the worker.
const std::array<PoolFields, 3> poolFields{{
    {"0", &M::pool1Url, &M::pool1Accepted, &M::pool1Rejected, &M::pool1Stale, &M::pool1LastShareTime,
     &M::pool1StratumActive},
    {"1", &M::pool2Url, &M::pool2Accepted, &M::pool2Rejected, &M::pool2Stale, &M::pool2LastShareTime,
     &M::pool2StratumActive},
    {"2", &M::pool3Url, &M::pool3Accepted, &M::pool3Rejected, &M::pool3Stale, &M::pool3LastShareTime,
     &M::pool3StratumActive},
}};

// QStringList::value gives an empty text for an index past the end, so a list that is too short
// acts like replies that did not come.
QString reply(const QStringList &replies, qsizetype index)
{
    return replies.value(index);
}

} // namespace

Result<MachineLogModel> TarsioReplyParser::parseTarsioData(const QStringList &replies, const QString &ip,
                                                           const std::optional<QString> &placeId,
                                                           const QList<TriggerModel> &triggers,
                                                           const QList<PoolModel> &pools)
{
    Result<MachineLogModel> statistics = ParseMachineLogUtils::parse(reply(replies, 0));
    if (!statistics)
        return statistics;
    MachineLogModel record = std::move(statistics).value();
    record.ip = ip;
    record.placeId = placeId;
    record.machineType = HiConstant::valueOf(HiConstant::machineTypeListTxt(), u"1");

    if (const auto error = fillVersion(record, reply(replies, 1)))
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析Tarsio版本信息异常: ") + LogText::outside(*error));

    PoolUsers users;
    const auto poolsError = fillPools(record, reply(replies, 2), users);
    if (poolsError)
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析Tarsio矿池数据出现异常: ") + LogText::outside(*poolsError));

    if (const auto error = fillNetwork(record, reply(replies, 3)))
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析TarsioIP信息异常: ") + LogText::outside(*error));

    const auto alarms = AlarmEvaluator::parseException(record, listedPools(reply(replies, 2), poolsError, users),
                                                       triggers, pools);
    // The worker is set only together with the alarm string; when the evaluation fails, both stay
    // as the earlier steps left them.
    if (alarms) {
        record.execType = alarms.value();
        record.worker = users[0];
    } else {
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析Tarsio日志异常信息失败: ") + LogText::outside(alarms.error()));
    }
    return Result<MachineLogModel>::ok(std::move(record));
}

std::optional<QString> TarsioReplyParser::fillVersion(MachineLogModel &record, const QString &reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    const auto json = JsonText::decode(reply);
    if (!json)
        return json.error();
    const nlohmann::json *list = JsonText::member(json.value(), "VERSION");
    // The order of these tests matters: front() below is defined only for an array that has an
    // entry.
    if (list == nullptr || !list->is_array() || list->empty())
        return QStringLiteral("no \"VERSION\" list with an entry");
    const auto version = MachineVersionModel::fromJson(list->front());
    if (!version)
        return version.error();

    // Copied only after the whole entry has been read, so a failure above leaves the record
    // untouched.
    const MachineVersionModel &v = version.value();
    record.type = v.model;
    record.cgminer = v.cgMiner;
    record.api = v.api;
    record.stm8 = v.stm8;
    record.prod = v.prod;
    record.hwtype = v.hwtype;
    record.swtype = v.swtype;
    record.version = v.version;
    record.loader = v.loader;
    record.mac = v.mac;
    record.upapi = v.upapi;
    return std::nullopt;
}

std::optional<QString> TarsioReplyParser::fillPools(MachineLogModel &record, const QString &reply, PoolUsers &users)
{
    if (reply.isEmpty())
        return std::nullopt;
    const auto json = JsonText::decode(reply);
    if (!json)
        return json.error();
    const nlohmann::json *list = JsonText::member(json.value(), "POOLS");
    if (list == nullptr || !list->is_array())
        return QStringLiteral("no \"POOLS\" list");

    for (const nlohmann::json &entry : *list) {
        const auto pool = MachinePoolModel::fromJson(entry);
        if (!pool)
            return pool.error();
        const MachinePoolModel &p = pool.value();
        for (std::size_t i = 0; i < poolFields.size(); ++i) {
            const PoolFields &fields = poolFields[i];
            // An entry numbered "1" passes only at i = 1 and fills the pool2 fields and users[1].
            // A number outside the table matches no row and is dropped; a repeated number
            // overwrites the earlier entry.
            if (p.pool != QLatin1String(fields.number))
                continue;
            record.*fields.url = p.url;
            record.*fields.accepted = p.accepted;
            record.*fields.rejected = p.rejected;
            record.*fields.stale = p.stale;
            record.*fields.lastShareTime = p.lastShareTime;
            record.*fields.stratumActive = p.stratumActive.value_or(false) ? 1 : 0;
            users[i] = p.user;
        }
    }
    return std::nullopt;
}

std::optional<QString> TarsioReplyParser::fillNetwork(MachineLogModel &record, const QString &reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = ParseMachineLogUtils::ipRegex().match(reply);
    // A reply without the item counts as success: the network fields keep their values and the
    // caller gets no error to log.
    if (!match.hasMatch())
        return std::nullopt;
    const QStringList words = match.captured(0).split(QLatin1Char(' '));
    // Written before the word count is checked, so a short item still keeps its protocol. With the
    // words A B C D, A is the protocol, C the mask and D the gateway; B is not stored.
    record.ipProtocol = words.value(0);
    if (words.size() < 3)
        return QStringLiteral("the IP item has no mask (word 3): \"%1\"").arg(match.captured(0));
    record.mask = words[2];
    if (words.size() < 4)
        return QStringLiteral("the IP item has no gateway (word 4): \"%1\"").arg(match.captured(0));
    record.gateway = words[3];
    return std::nullopt;
}
