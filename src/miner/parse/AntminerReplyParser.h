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

// Builds an Antminer's record from its JSON statistics and pools replies, in the fields the
// maker's miners fill, so one table shows both families.
class AntminerReplyParser
{
public:
    AntminerReplyParser() = delete;

    // `replies`: the statistics reply, an empty text, the pools reply (empty when it did not
    // come), an empty text. Fails when the statistics reply cannot be read; a failure in the
    // pools reply or the alarm evaluation is logged with the address and the record kept.
    static Result<MachineLogModel> parseAntminerData(const QStringList &replies, const QString &ip,
                                                     const std::optional<QString> &placeId,
                                                     const QList<TriggerModel> &triggers,
                                                     const QList<PoolModel> &pools);

    // The statistics fields, updateAt and type into `record`; the failure's text, or nothing.
    static std::optional<QString> fillStatistics(MachineLogModel &record, const QString &reply);
    // Pools 1 to 3 and their users from entries 0, 1 and 2, as far as the list goes; what
    // was filled before a failure stays. An empty reply changes nothing.
    static std::optional<QString> fillPools(MachineLogModel &record, const QString &reply,
                                            PoolUsers &users);
};
