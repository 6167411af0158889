/*
 * Turns a parsed miner record into a string of alarm digits in one pass over the triggers. Pool
 * triggers go through a preset lookup and a comparison of users and addresses; temperature
 * triggers go through a numeric comparison. A trigger with nothing to compare is skipped, while a
 * malformed one ends the pass with a failure and discards the digits gathered so far. Nothing is
 * remembered between calls, so the result depends on the arguments alone.
 */
#include "miner/alarm/AlarmEvaluator.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/DecimalText.h"
#include "miner/parse/ParseMachineLogUtils.h"

namespace {

const QString poolAttribute = QStringLiteral("1");
const QString temperatureAttribute = QStringLiteral("2");

// Gives the first preset when several share a name. The pointer aims into `pools`, so it must not
// outlive that list or a change to it.
const PoolModel *presetNamed(const QList<PoolModel> &pools, const QString &name)
{
    for (const PoolModel &pool : pools) {
        if (pool.name == name)
            return &pool;
    }
    return nullptr;
}

// The addresses of the pools the miner listed; one it did not list has none to match.
QStringList listedUrls(const MachineLogModel &record)
{
    QStringList urls;
    for (const auto &url : {record.pool1Url, record.pool2Url, record.pool3Url}) {
        if (url)
            urls.append(*url);
    }
    return urls;
}

// `what` goes no further than the error text, where it tells a bad reading from a bad limit.
Result<double> readNumber(const QString &text, const char *what)
{
    const auto number = DecimalText::read(text);
    if (!number)
        return Result<double>::fail(QStringLiteral("FormatException: %1 is not a number: \"%2\"")
                                        .arg(QString::fromLatin1(what), text));
    return Result<double>::ok(*number);
}

} // namespace

Result<QString> AlarmEvaluator::parseException(const MachineLogModel &record, const ListedPools &listed,
                                               const QList<TriggerModel> &triggers,
                                               const QList<PoolModel> &pools)
{
    QString alarms;
    for (const TriggerModel &trigger : triggers) {
        if (trigger.attribute == poolAttribute) {
            if (!trigger.triggerValue)
                return Result<QString>::fail(QStringLiteral("pool trigger without a preset name"));
            const PoolModel *preset = presetNamed(pools, *trigger.triggerValue);
            // A name that matches no preset skips the trigger, whereas a trigger without any name
            // fails above.
            if (preset == nullptr)
                continue;
            // Checked before `listed`, so an incomplete preset fails the evaluation even when the
            // miner's pools were not read.
            if (!preset->worker || !preset->pool1 || !preset->pool2 || !preset->pool3)
                return Result<QString>::fail(QStringLiteral("pool preset \"%1\" lacks its worker or a pool address")
                                                 .arg(*trigger.triggerValue));
            // No pools reply read: nothing to compare, and the other triggers still count.
            if (!listed)
                continue;
            const PoolUsers &users = *listed;
            // Worked out before the worker check so that both marks are decided independently, and
            // changed addresses are logged even when the worker differs too.
            const bool addressesKept = checkStringsInDefaults({*preset->pool1, *preset->pool2, *preset->pool3},
                                                              listedUrls(record));
            // The preset's worker must be the user of all three pools. With worker "a" and users
            // "a", "a", "b" the chain breaks at the last link and adds "1"; a missing address then
            // adds another, giving "11".
            if (!(preset->worker == users[0] && users[0] == users[1] && users[1] == users[2]))
                alarms += QLatin1Char('1');
            if (!addressesKept)
                alarms += QLatin1Char('1');
        } else if (trigger.attribute == temperatureAttribute) {
            if (!trigger.triggerValue || !trigger.triggerCondition)
                return Result<QString>::fail(QStringLiteral("temperature trigger without a limit or condition"));
            // No temperature, or none that a sensor read: nothing to compare, whatever the
            // condition, and the later triggers still count.
            if (!record.temp || ParseMachineLogUtils::temperatureField(*record.temp).isEmpty())
                continue;
            auto mark = evaluateCondition(*trigger.triggerCondition, *record.temp, *trigger.triggerValue);
            // An unreadable number ends the whole evaluation, including the marks of earlier
            // triggers.
            if (!mark)
                return mark;
            alarms += mark.value();
        }
    }
    return Result<QString>::ok(alarms);
}

// The returned "2" is the alarm mark and has nothing to do with condition code "2". For example,
// condition "1" with temperature "75" and limit "70" gives "2", and with limit "75" it gives the
// empty text because the comparison is strict.
Result<QString> AlarmEvaluator::evaluateCondition(const QString &condition, const QString &temperature,
                                                  const QString &value)
{
    const auto measured = readNumber(temperature, "temperature");
    if (!measured)
        return Result<QString>::fail(measured.error());
    const auto limit = readNumber(value, "trigger value");
    if (!limit)
        return Result<QString>::fail(limit.error());

    const double t = measured.value();
    const double v = limit.value();
    // Stays false for a condition code outside "1" to "4", so an unknown code raises no alarm and
    // is not a failure.
    bool met = false;
    if (condition == QLatin1String("1"))
        met = t > v;
    else if (condition == QLatin1String("2"))
        met = t < v;
    else if (condition == QLatin1String("3"))
        met = t == v;
    else if (condition == QLatin1String("4"))
        met = t != v;
    return Result<QString>::ok(met ? QStringLiteral("2") : QString());
}

// Order and extra entries in `actual` do not matter, but the texts must match exactly, upper and
// lower case included. An empty `expected` gives true. The search stops at the first missing
// address, so a call logs at most one line.
bool AlarmEvaluator::checkStringsInDefaults(const QStringList &expected, const QStringList &actual)
{
    // Three addresses at most: a linear search beats building a set for every record.
    for (const QString &text : expected) {
        if (!actual.contains(text)) {
            logger.i(QStringLiteral(u"矿池URL篡改：") + QLatin1Char('[') + LogText::outside(actual.join(QStringLiteral(", "))) + QLatin1Char(']'));
            return false;
        }
    }
    return true;
}
