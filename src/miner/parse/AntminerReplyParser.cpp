#include "miner/parse/AntminerReplyParser.h"

#include <QDateTime>

#include <array>

#include "core/constant/HiConstant.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "miner/alarm/AlarmEvaluator.h"
#include "miner/parse/JsonText.h"
#include "core/util/DecimalText.h"
#include "miner/parse/ParseMachineLogUtils.h"

namespace {

using M = MachineLogModel;

struct PoolFields
{
    M::Text M::*url;
    M::Text M::*accepted;
    M::Text M::*rejected;
    M::Text M::*stale;
    M::Text M::*lastShareTime;
    M::Integer M::*stratumActive;
};

const std::array<PoolFields, 3> poolFields{{
    {&M::pool1Url, &M::pool1Accepted, &M::pool1Rejected, &M::pool1Stale, &M::pool1LastShareTime,
     &M::pool1StratumActive},
    {&M::pool2Url, &M::pool2Accepted, &M::pool2Rejected, &M::pool2Stale, &M::pool2LastShareTime,
     &M::pool2StratumActive},
    {&M::pool3Url, &M::pool3Accepted, &M::pool3Rejected, &M::pool3Stale, &M::pool3LastShareTime,
     &M::pool3StratumActive},
}};

// Reading stops at the first failure; its text says which member failed.
class Reader
{
public:
    const nlohmann::json *object(const nlohmann::json &parent, const char *key)
    {
        const nlohmann::json *value = JsonText::member(parent, key);
        if (value == nullptr || !value->is_object())
            return fail(key, "an object");
        return value;
    }

    const nlohmann::json *list(const nlohmann::json &parent, const char *key)
    {
        const nlohmann::json *value = JsonText::member(parent, key);
        if (value == nullptr || !value->is_array())
            return fail(key, "a list");
        return value;
    }

    const nlohmann::json *firstObject(const nlohmann::json &list, const char *key)
    {
        if (list.empty() || !list.front().is_object())
            return fail(key, "a list whose first entry is an object");
        return &list.front();
    }

    bool text(const nlohmann::json &parent, const char *key, M::Text &field)
    {
        auto value = JsonText::asText(JsonText::member(parent, key));
        if (!value)
            return failWith(key, value.error());
        field = std::move(value).value();
        return true;
    }

    bool textForm(const nlohmann::json &parent, const char *key, M::Text &field)
    {
        auto value = JsonText::textForm(JsonText::member(parent, key));
        if (!value)
            return failWith(key, value.error());
        field = std::move(value).value();
        return true;
    }

    bool wholeNumbers(const nlohmann::json &parent, const char *key, QList<qint64> &numbers)
    {
        const nlohmann::json *values = list(parent, key);
        if (values == nullptr)
            return false;
        numbers.reserve(numbers.size() + static_cast<qsizetype>(values->size()));
        for (const nlohmann::json &value : *values) {
            const auto number = JsonText::asWhole(value);
            if (!number)
                return failWith(key, number.error());
            numbers.append(number.value());
        }
        return true;
    }

    std::optional<double> number(const nlohmann::json &parent, const char *key)
    {
        const auto value = JsonText::asNumber(JsonText::member(parent, key));
        if (!value) {
            failWith(key, value.error());
            return std::nullopt;
        }
        return value.value();
    }

    const QString &error() const { return m_error; }

private:
    std::nullptr_t fail(const char *key, const char *expected)
    {
        failWith(key, QStringLiteral("expected ") + QString::fromLatin1(expected));
        return nullptr;
    }

    bool failWith(const char *key, const QString &message)
    {
        m_error = QStringLiteral("\"") + QString::fromLatin1(key) + QStringLiteral("\": ") + message;
        return false;
    }

    QString m_error;
};

} // namespace

Result<MachineLogModel> AntminerReplyParser::parseAntminerData(const QStringList &replies, const QString &ip,
                                                               const std::optional<QString> &placeId,
                                                               const QList<TriggerModel> &triggers,
                                                               const QList<PoolModel> &pools)
{
    MachineLogModel record;
    record.ip = ip;
    record.placeId = placeId;
    record.machineType = HiConstant::valueOf(HiConstant::machineTypeListTxt(), u"2");
    if (const auto error = fillStatistics(record, replies.value(0)))
        return Result<MachineLogModel>::fail(*error);

    PoolUsers users;
    if (const auto error = fillPools(record, replies.value(2), users))
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析蚂蚁矿机矿池数据出现异常: ") + LogText::outside(*error));

    const auto alarms = AlarmEvaluator::parseException(record, users[0], users[1], users[2], triggers, pools);
    if (alarms) {
        record.execType = alarms.value();
        record.worker = users[0];
    } else {
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析蚂蚁日志日志异常信息失败: ") + LogText::outside(alarms.error()));
    }

    record.ipProtocol = QStringLiteral("");
    record.mask = QStringLiteral("");
    record.gateway = QStringLiteral("");
    return Result<MachineLogModel>::ok(std::move(record));
}

std::optional<QString> AntminerReplyParser::fillStatistics(MachineLogModel &record, const QString &reply)
{
    const auto json = JsonText::decode(reply);
    if (!json)
        return json.error();
    Reader read;
    const nlohmann::json *status = read.object(json.value(), "STATUS");
    if (status == nullptr)
        return read.error();
    const nlohmann::json *info = read.object(json.value(), "INFO");
    if (info == nullptr)
        return read.error();
    const nlohmann::json *statsList = read.list(json.value(), "STATS");
    if (statsList == nullptr)
        return read.error();
    const nlohmann::json *stats = read.firstObject(*statsList, "STATS");
    if (stats == nullptr)
        return read.error();

    if (!read.text(*status, "STATUS", record.status) || !read.text(*status, "WHEN", record.when)
        || !read.text(*info, "miner_version", record.ver))
        return read.error();

    const nlohmann::json *chains = read.list(*stats, "chain");
    if (chains == nullptr)
        return read.error();
    const nlohmann::json *firstChain = read.firstObject(*chains, "chain");
    if (firstChain == nullptr || !read.textForm(*firstChain, "sn", record.dna)
        || !read.textForm(*stats, "elapsed", record.elapsed) || !read.textForm(*stats, "ambient_temp", record.temp))
        return read.error();

    QList<qint64> chipTemperatures;
    for (const nlohmann::json &chain : *chains) {
        if (!chain.is_object())
            return QStringLiteral("\"chain\": expected a list of objects");
        if (!read.wholeNumbers(chain, "temp_chip", chipTemperatures))
            return read.error();
    }
    record.tmax = ParseMachineLogUtils::calculateTempMaxAntminer(chipTemperatures);
    record.tavg = ParseMachineLogUtils::calculateTempAvgAntminer(chipTemperatures);
    record.mtmax = ParseMachineLogUtils::calculateTempMaxAntminer(chipTemperatures);

    QList<qint64> fans;
    if (!read.wholeNumbers(*stats, "fan", fans))
        return read.error();
    const std::array<M::Text M::*, 4> fanFields{&M::fan1, &M::fan2, &M::fan3, &M::fan4};
    for (qsizetype i = 0; i < 4; ++i)
        record.*fanFields[i] = i < fans.size() ? QString::number(fans[i]) : QStringLiteral("");
    record.fanr = ParseMachineLogUtils::calculateFanRAntminer(fans);
    record.fanstatus = ParseMachineLogUtils::parseFanStatusAntminer(fans);

    const auto ideal = read.number(*stats, "rate_ideal");
    if (!ideal)
        return read.error();
    M::Text realtime;
    if (!read.textForm(*stats, "rate_5s", realtime) || !read.number(*stats, "rate_5s"))
        return read.error();
    const auto average = read.number(*stats, "rate_avg");
    if (!average)
        return read.error();
    record.ghsspd = DecimalText::twoDecimals(*ideal / 1000.0);
    record.ghsmm = realtime;
    record.ghsavg = DecimalText::twoDecimals(*average / 1000.0);

    record.updateAt = QDateTime::currentMSecsSinceEpoch();
    if (!read.text(*info, "type", record.type))
        return read.error();
    return std::nullopt;
}

std::optional<QString> AntminerReplyParser::fillPools(MachineLogModel &record, const QString &reply, PoolUsers &users)
{
    if (reply.isEmpty())
        return std::nullopt;
    const auto json = JsonText::decode(reply);
    if (!json)
        return json.error();
    Reader read;
    const nlohmann::json *list = read.list(json.value(), "POOLS");
    if (list == nullptr)
        return read.error();

    for (std::size_t i = 0; i < poolFields.size(); ++i) {
        if (i >= list->size())
            return QStringLiteral("\"POOLS\": entry %1 missing").arg(i);
        const nlohmann::json &entry = (*list)[i];
        if (!entry.is_object())
            return QStringLiteral("\"POOLS\": entry %1 is not an object").arg(i);
        const PoolFields &fields = poolFields[i];
        if (!read.text(entry, "url", record.*fields.url))
            return read.error();
        M::Text user;
        if (!read.text(entry, "user", user))
            return read.error();
        users[i] = user;
        if (!read.textForm(entry, "accepted", record.*fields.accepted)
            || !read.textForm(entry, "rejected", record.*fields.rejected)
            || !read.textForm(entry, "stale", record.*fields.stale)
            || !read.text(entry, "lstime", record.*fields.lastShareTime))
            return read.error();
        record.*fields.stratumActive = 1;
    }
    return std::nullopt;
}
