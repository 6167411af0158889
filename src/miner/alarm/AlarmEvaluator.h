#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/model/MachineLogModel.h"
#include "core/model/PoolModel.h"
#include "core/model/TriggerModel.h"
#include "core/util/Result.h"

// The alarm string of a freshly parsed machine record: "1" per pool mismatch and "2" per
// temperature condition met, trigger by trigger, in trigger order.
class AlarmEvaluator
{
public:
    AlarmEvaluator() = delete;

    // `triggers` are the current farm's enabled triggers in their stored order, `pools` all
    // pool presets; user1 to user3 are the users of the miner's first three pools (absent
    // when the pools reply gave none). A record without a temperature, or with the empty
    // text there, skips the temperature triggers. Fails when a value it needs is missing or
    // is not a number; the record then keeps neither alarm string nor worker.
    static Result<QString> parseException(const MachineLogModel &record,
                                          const std::optional<QString> &user1,
                                          const std::optional<QString> &user2,
                                          const std::optional<QString> &user3,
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
