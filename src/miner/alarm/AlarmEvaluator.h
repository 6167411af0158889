#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/model/MachineLogModel.h"
#include "core/model/PoolModel.h"
#include "core/model/TriggerModel.h"
#include "core/util/Result.h"
#include "miner/parse/PoolUsers.h"

// The alarm string of a freshly parsed machine record: "1" per pool mismatch and "2" per
// temperature condition met, trigger by trigger, in trigger order.
class AlarmEvaluator
{
public:
    AlarmEvaluator() = delete;

    // `triggers` are the current farm's enabled triggers in their stored order, `pools` all
    // pool presets; `listed` holds the users of the miner's first three pools as its pools
    // reply listed them. A pool the reply did not list matches neither the preset's worker
    // nor an address; without a reply read (`listed` empty) the pool triggers add nothing.
    // A record without a temperature, or with the empty text there, skips the temperature
    // triggers. Fails when a trigger or preset lacks a value it needs, or a temperature is
    // not a number; the record then keeps neither alarm string nor worker.
    static Result<QString> parseException(const MachineLogModel &record, const ListedPools &listed,
                                          const QList<TriggerModel> &triggers,
                                          const QList<PoolModel> &pools);

    // "2" when the temperature and the limit, read as decimal numbers, meet the condition
    // ("1" greater, "2" less, "3" equal, "4" not equal), else the empty text. Fails when
    // either is not a number.
    static Result<QString> evaluateCondition(const QString &condition, const QString &temperature,
                                             const QString &value);

    // True when every text of `expected` is among `actual`; logs the miner's URLs otherwise.
    static bool checkStringsInDefaults(const QStringList &expected, const QStringList &actual);
};
