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

// Builds a maker's miner's record from its four replies: statistics, version, pools and
// network settings.
class TarsioReplyParser
{
public:
    TarsioReplyParser() = delete;

    // `replies`: the statistics, version, pools and network replies (an empty text for a
    // reply that did not come). The record carries the farm `placeId`, the address and the
    // maker's machine-type label, and the alarm string of `triggers` (the farm's enabled
    // triggers) against `pools`. Fails only when the statistics reply cannot be read; the
    // later steps log their failures with the address and keep what they filled.
    static Result<MachineLogModel> parseTarsioData(const QStringList &replies, const QString &ip,
                                                   const std::optional<QString> &placeId,
                                                   const QList<TriggerModel> &triggers,
                                                   const QList<PoolModel> &pools);

    // The steps after the statistics parse, shared with the detail refresh. Each gives the
    // failure's text, or nothing when it succeeded; an empty reply changes nothing.

    // The version fields and `type` from the first entry of "VERSION".
    static std::optional<QString> fillVersion(MachineLogModel &record, const QString &reply);
    // The fields of pools "0", "1", "2" and their users; what was filled before a failure stays.
    static std::optional<QString> fillPools(MachineLogModel &record, const QString &reply,
                                            PoolUsers &users);
    // ipProtocol, mask and gateway from words 1, 3 and 4 of the "IP" item.
    static std::optional<QString> fillNetwork(MachineLogModel &record, const QString &reply);
};
