/*
 * Turns an Antminer's JSON replies into one machine record. The statistics are read first and
 * their failure ends the parse; the pools and the alarm evaluation follow, and a failure there is
 * only logged. Each reply goes through readReply, which picks the flat or the general JSON form
 * and runs the same reading template over it. Reader looks up members, checks their kind and keeps
 * the text of the last failure, which the reading functions return at once. Fields are written
 * straight into the record, so those filled before a failure keep their values.
 */
#include "miner/parse/AntminerReplyParser.h"

#include <QDateTime>

#include <array>

#include "core/constant/HiConstant.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "miner/alarm/AlarmEvaluator.h"
#include "miner/parse/FlatJson.h"
#include "miner/parse/JsonText.h"
#include "core/util/DecimalText.h"
#include "miner/parse/ParseMachineLogUtils.h"

namespace {

using M = MachineLogModel;

// Member pointers for the fields of one pool, so that a single loop can fill the numbered fields
// of the record.
struct PoolFields
{
    M::Text M::*url;
    M::Text M::*accepted;
    M::Text M::*rejected;
    M::Text M::*stale;
    M::Text M::*lastShareTime;
    M::Integer M::*stratumActive;
};

// Row i takes entry i of the reply's pool list, and the columns follow the order of PoolFields.
// The text columns share one type, so swapping two of them would still compile and fill the wrong
// fields.
const std::array<PoolFields, 3> poolFields{{
    {&M::pool1Url, &M::pool1Accepted, &M::pool1Rejected, &M::pool1Stale, &M::pool1LastShareTime,
     &M::pool1StratumActive},
    {&M::pool2Url, &M::pool2Accepted, &M::pool2Rejected, &M::pool2Stale, &M::pool2LastShareTime,
     &M::pool2StratumActive},
    {&M::pool3Url, &M::pool3Accepted, &M::pool3Rejected, &M::pool3Stale, &M::pool3LastShareTime,
     &M::pool3StratumActive},
}};

// The two roads to a reply's values: the flat read of the plain replies miners send, and the
// general reader's document for every other text. The reader below is the same for both,
// and both give the same values, so the road never changes a record or a failure text.
struct DocumentValues
{
    using Node = const nlohmann::json *;
    static Node member(Node object, const char *key) { return JsonText::member(*object, key); }
    static bool isObject(Node value) { return value->is_object(); }
    static bool isList(Node value) { return value->is_array(); }
    static qsizetype size(Node list) { return static_cast<qsizetype>(list->size()); }
    static Node entry(Node list, qsizetype index) { return &(*list)[static_cast<std::size_t>(index)]; }
    template<typename Visit>
    static bool each(Node list, Visit visit)
    {
        // A visit that returns false ends the walk, and that false is passed on to the caller.
        for (const nlohmann::json &value : *list) {
            if (!visit(&value))
                return false;
        }
        return true;
    }
    // Hands out a reference into the document, while the flat form builds a new value on each
    // call; Reader::with copes with both.
    static const nlohmann::json &value(Node node) { return *node; }
};

struct FlatValues
{
    using Node = const FlatJson::Value *;
    static Node member(Node object, const char *key) { return FlatJson::member(object, QLatin1StringView(key)); }
    static bool isObject(Node value) { return value->kind == FlatJson::Kind::Object; }
    static bool isList(Node value) { return value->kind == FlatJson::Kind::List; }
    static qsizetype size(Node list) { return list->size; }
    // The flat form has no random access, so this steps over the earlier entries one by one. The
    // index is not checked against the size; callers do that first.
    static Node entry(Node list, qsizetype index)
    {
        Node value = FlatJson::first(list);
        for (qsizetype i = 0; i < index; ++i)
            value = FlatJson::next(value);
        return value;
    }
    template<typename Visit>
    static bool each(Node list, Visit visit)
    {
        Node value = FlatJson::first(list);
        // The stored size bounds the walk; the values themselves carry no end mark.
        for (qint32 i = 0; i < list->size; ++i, value = FlatJson::next(value)) {
            if (!visit(value))
                return false;
        }
        return true;
    }
    // Meant for plain values: a list or an object comes out empty here, so its entries have to be
    // reached through member, entry or each.
    static nlohmann::json value(Node node) { return FlatJson::scalar(*node); }
};

// Reading stops at the first failure; its text says which member failed.
template<typename Values>
class Reader
{
public:
    using Node = typename Values::Node;

    // Null means failure, with the reason already stored in error(). An absent member and one of
    // another kind give the same text.
    Node object(Node parent, const char *key)
    {
        const Node value = Values::member(parent, key);
        if (value == nullptr || !Values::isObject(value))
            return fail(key, "an object");
        return value;
    }

    Node list(Node parent, const char *key)
    {
        const Node value = Values::member(parent, key);
        if (value == nullptr || !Values::isList(value))
            return fail(key, "a list");
        return value;
    }

    // Takes the list itself; the key serves only for the failure text. The size is tested first
    // because entry() may not be called on an empty list.
    Node firstObject(Node list, const char *key)
    {
        if (Values::size(list) == 0 || !Values::isObject(Values::entry(list, 0)))
            return fail(key, "a list whose first entry is an object");
        return Values::entry(list, 0);
    }

    // The field is assigned only on success, so a failure leaves its earlier value in place.
    bool text(Node parent, const char *key, M::Text &field)
    {
        auto value = with(Values::member(parent, key), [](const nlohmann::json *json) { return JsonText::asText(json); });
        if (!value)
            return failWith(key, value.error());
        field = std::move(value).value();
        return true;
    }

    // Like text(), but through the conversion that also takes numbers, as needed for a time given
    // in seconds.
    bool textForm(Node parent, const char *key, M::Text &field)
    {
        auto value = with(Values::member(parent, key), [](const nlohmann::json *json) { return JsonText::textForm(json); });
        if (!value)
            return failWith(key, value.error());
        field = std::move(value).value();
        return true;
    }

    // Appends to the list instead of replacing it, which lets the caller gather the numbers of
    // several chains in one list. Numbers added before a bad entry stay there.
    bool wholeNumbers(Node parent, const char *key, QList<qint64> &numbers)
    {
        const Node values = list(parent, key);
        if (values == nullptr)
            return false;
        numbers.reserve(numbers.size() + Values::size(values));
        return Values::each(values, [&](Node node) {
            const auto number = JsonText::asWhole(Values::value(node));
            // The failure names the list's key, not the position of the bad entry.
            if (!number)
                return failWith(key, number.error());
            numbers.append(number.value());
            return true;
        });
    }

    // An empty optional means failure, with the text in error(); a zero in the reply is a present
    // value, so callers must test presence.
    std::optional<double> number(Node parent, const char *key)
    {
        const auto value = with(Values::member(parent, key), [](const nlohmann::json *json) { return JsonText::asNumber(json); });
        if (!value) {
            failWith(key, value.error());
            return std::nullopt;
        }
        return value.value();
    }

    const QString &error() const { return m_error; }

private:
    // `read` gets the member's value, or null when it is absent.
    template<typename Read>
    static auto with(Node node, Read read)
    {
        if (node == nullptr)
            return read(nullptr);
        // For the flat form this is a temporary; binding it to a const reference keeps it alive
        // until `read` has returned. What `read` returns must therefore not point into it.
        const nlohmann::json &value = Values::value(node);
        return read(&value);
    }

    // Returns a null pointer so that a lookup can store the error and return its failed Node in
    // one statement.
    std::nullptr_t fail(const char *key, const char *expected)
    {
        failWith(key, QStringLiteral("expected ") + QString::fromLatin1(expected));
        return nullptr;
    }

    // Returns false for the same reason, for the readers that answer with a bool. A missing fan
    // list, for example, gives the text "fan": expected a list, with the key in quotes.
    bool failWith(const char *key, const QString &message)
    {
        m_error = QStringLiteral("\"") + QString::fromLatin1(key) + QStringLiteral("\": ") + message;
        return false;
    }

    QString m_error;
};

// Returns the failure's text, or nothing when all went well. The record is filled step by step, so
// after a failure it holds a mix of new and earlier values and should be used only when nothing is
// returned.
template<typename Values>
std::optional<QString> readStatistics(MachineLogModel &record, typename Values::Node root)
{
    using Node = typename Values::Node;
    Reader<Values> read;
    const Node status = read.object(root, "STATUS");
    if (status == nullptr)
        return read.error();
    const Node info = read.object(root, "INFO");
    if (info == nullptr)
        return read.error();
    const Node statsList = read.list(root, "STATS");
    if (statsList == nullptr)
        return read.error();
    const Node stats = read.firstObject(statsList, "STATS");
    if (stats == nullptr)
        return read.error();

    // Current firmware writes the time as "when", a number of seconds; where "WHEN" is
    // there it counts, as a text.
    const bool lowerCaseTime = Values::member(status, "WHEN") == nullptr && Values::member(status, "when") != nullptr;
    // The chain of conditions stops at the first reader that fails, so error() still belongs to
    // that member when it is returned.
    if (!read.text(status, "STATUS", record.status)
        || !(lowerCaseTime ? read.textForm(status, "when", record.when) : read.text(status, "WHEN", record.when))
        || !read.text(info, "miner_version", record.ver))
        return read.error();

    const Node chains = read.list(stats, "chain");
    if (chains == nullptr)
        return read.error();
    // The serial number is taken from the first chain alone and stands for the whole machine in
    // `dna`.
    const Node firstChain = read.firstObject(chains, "chain");
    if (firstChain == nullptr || !read.textForm(firstChain, "sn", record.dna)
        || !read.textForm(stats, "elapsed", record.elapsed) || !read.textForm(stats, "ambient_temp", record.temp))
        return read.error();
    record.temp = ParseMachineLogUtils::temperatureField(*record.temp);

    // Chip temperatures of all chains go into this one list, so the maximum and the average below
    // are taken over the machine, not per board.
    QList<qint64> chipTemperatures;
    std::optional<QString> chainError;
    // Only entry 0 is known to be an object at this point, so each entry is tested again. The
    // lambda returns false once an error is set, which ends the walk with the first error kept.
    Values::each(chains, [&](Node chain) {
        if (!Values::isObject(chain))
            chainError = QStringLiteral("\"chain\": expected a list of objects");
        else if (!read.wholeNumbers(chain, "temp_chip", chipTemperatures))
            chainError = read.error();
        return !chainError;
    });
    if (chainError)
        return chainError;
    // A chip whose sensor is not there is no part of the board's maximum or average.
    chipTemperatures.removeIf([](qint64 celsius) { return !ParseMachineLogUtils::isReading(static_cast<double>(celsius)); });
    record.tmax = ParseMachineLogUtils::calculateTempMaxAntminer(chipTemperatures);
    record.tavg = ParseMachineLogUtils::calculateTempAvgAntminer(chipTemperatures);
    record.mtmax = ParseMachineLogUtils::calculateTempMaxAntminer(chipTemperatures);

    QList<qint64> fans;
    if (!read.wholeNumbers(stats, "fan", fans))
        return read.error();
    const std::array<M::Text M::*, 4> fanFields{&M::fan1, &M::fan2, &M::fan3, &M::fan4};
    // Fans the reply does not list get an empty text, so values from an earlier fill cannot
    // remain. With fans 5000 and 5100, fan1 and fan2 become "5000" and "5100", fan3 and fan4 "". A
    // fifth fan gets no field of its own but still counts in the two calculations below.
    for (qsizetype i = 0; i < 4; ++i)
        record.*fanFields[i] = i < fans.size() ? QString::number(fans[i]) : QStringLiteral("");
    record.fanr = ParseMachineLogUtils::calculateFanRAntminer(fans);
    record.fanstatus = ParseMachineLogUtils::parseFanStatusAntminer(fans);

    const auto ideal = read.number(stats, "rate_ideal");
    if (!ideal)
        return read.error();
    M::Text realtime;
    // Read twice on purpose: the text is what the record keeps, and the second read only makes a
    // value that is no number fail.
    if (!read.textForm(stats, "rate_5s", realtime) || !read.number(stats, "rate_5s"))
        return read.error();
    const auto average = read.number(stats, "rate_avg");
    if (!average)
        return read.error();
    // The ideal and average rates are divided by 1000, so 95500 becomes 95.5 before formatting,
    // while the realtime rate goes over undivided.
    record.ghsspd = DecimalText::twoDecimals(*ideal / 1000.0);
    record.ghsmm = realtime;
    record.ghsavg = DecimalText::twoDecimals(*average / 1000.0);

    record.updateAt = QDateTime::currentMSecsSinceEpoch();
    if (!read.text(info, "type", record.type))
        return read.error();
    return std::nullopt;
}

// Fills pools in list order and stops at the first bad entry; the pools before it stay complete.
// Entries beyond the third are not looked at.
template<typename Values>
std::optional<QString> readPools(MachineLogModel &record, typename Values::Node root, PoolUsers &users)
{
    using Node = typename Values::Node;
    Reader<Values> read;
    const Node list = read.list(root, "POOLS");
    if (list == nullptr)
        return read.error();

    for (std::size_t i = 0; i < poolFields.size(); ++i) {
        // A miner lists the pools it has: the ones after the list's end stay empty.
        if (static_cast<qsizetype>(i) >= Values::size(list))
            break;
        const Node entry = Values::entry(list, static_cast<qsizetype>(i));
        // The number in this text counts from zero: the second pool is entry 1.
        if (!Values::isObject(entry))
            return QStringLiteral("\"POOLS\": entry %1 is not an object").arg(i);
        const PoolFields &fields = poolFields[i];
        if (!read.text(entry, "url", record.*fields.url))
            return read.error();
        // Read into a local first, so the user's slot changes only after the read has succeeded.
        M::Text user;
        if (!read.text(entry, "user", user))
            return read.error();
        users[i] = user;
        if (!read.textForm(entry, "accepted", record.*fields.accepted)
            || !read.textForm(entry, "rejected", record.*fields.rejected)
            || !read.textForm(entry, "stale", record.*fields.stale)
            || !read.text(entry, "lstime", record.*fields.lastShareTime))
            return read.error();
        // Set last, so it marks an entry whose members were all read. A pool that failed halfway
        // may have its url but not this mark.
        record.*fields.stratumActive = 1;
    }
    return std::nullopt;
}

// `read(values, root)` over the flat read where the reply is plain, else over the general
// reader's document; a reply that is not JSON fails.
template<typename Read>
std::optional<QString> readReply(const QString &reply, Read read)
{
    // The flat values point into the characters of `reply` and live in this object, so `read` must
    // copy what it needs before this function returns.
    FlatJson flat;
    // False covers both broken JSON and valid JSON outside the flat form. The general reader then
    // decides which it was and supplies the failure text.
    if (flat.read(reply))
        return read(FlatValues{}, flat.root());
    const auto json = JsonText::decode(reply);
    if (!json)
        return json.error();
    return read(DocumentValues{}, &json.value());
}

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
    // value(0) gives an empty text when the list is too short, so a missing statistics reply ends
    // here as a failure instead of an access out of range.
    if (const auto error = fillStatistics(record, replies.value(0)))
        return Result<MachineLogModel>::fail(*error);

    // Stays as constructed where no pool was read; the alarm evaluation and the worker below then
    // work with that.
    PoolUsers users;
    // Kept beyond the log line, because the pools handed to the alarm evaluation depend on whether
    // this read failed.
    const auto poolsError = fillPools(record, replies.value(2), users);
    if (poolsError)
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析蚂蚁矿机矿池数据出现异常: ") + LogText::outside(*poolsError));

    const auto alarms = AlarmEvaluator::parseException(record, listedPools(replies.value(2), poolsError, users),
                                                       triggers, pools);
    // The alarm result and the worker are set together, so the worker, the first pool's user, is
    // left unset when the evaluation fails even if that user was read.
    if (alarms) {
        record.execType = alarms.value();
        record.worker = users[0];
    } else {
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析蚂蚁日志日志异常信息失败: ") + LogText::outside(alarms.error()));
    }

    // Set to empty texts rather than left unset, as neither reply is read for them.
    record.ipProtocol = QStringLiteral("");
    record.mask = QStringLiteral("");
    record.gateway = QStringLiteral("");
    return Result<MachineLogModel>::ok(std::move(record));
}

std::optional<QString> AntminerReplyParser::fillStatistics(MachineLogModel &record, const QString &reply)
{
    // `values` is an empty object passed only for its type, which selects the template instance
    // matching `root`.
    return readReply(reply, [&record](auto values, auto root) {
        return readStatistics<decltype(values)>(record, root);
    });
}

std::optional<QString> AntminerReplyParser::fillPools(MachineLogModel &record, const QString &reply, PoolUsers &users)
{
    // An absent pools reply is no failure; without this test the empty text would reach the JSON
    // readers and be reported as an error.
    if (reply.isEmpty())
        return std::nullopt;
    return readReply(reply, [&record, &users](auto values, auto root) {
        return readPools<decltype(values)>(record, root, users);
    });
}
