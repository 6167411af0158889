#pragma once

#include "core/model/MachineLogModel.h"
#include "core/model/PoolModel.h"
#include "core/model/TriggerModel.h"
#include "core/util/Result.h"

#include <QList>
#include <QMetaType>
#include <QString>

// What one miner is asked in a detail refresh, chosen by its family.
enum class MachineDetailRoad {
    Tarsio,     // statistics, version, pools and network replies of the maker's miners
    Antminer,   // the Antminer statistics and pools replies
    Statistics, // the "estats" reply alone, parsed as the maker's statistics
    Reply,      // the statistics reply alone, asked by the row's family, not parsed
};

// The start record of a detail refresh: the stored row it refreshes (its id, farm, address
// and machine type carry over to the fresh record) and the farm's alarm inputs.
struct MachineDetailRequest
{
    MachineLogModel row;
    MachineDetailRoad road = MachineDetailRoad::Tarsio;
    QList<TriggerModel> triggers; // the current farm's enabled triggers, in stored order
    QList<PoolModel> pools;       // every pool preset
};

// The answer of a detail refresh. `statistics` is the raw statistics reply, empty when the
// miner did not answer. `record` is the fresh record, not yet stored; it fails when there was
// no answer (empty error) or the reply could not be read (the error's text, already logged);
// the Reply road makes no record.
struct MachineDetailReply
{
    QString statistics;
    Result<MachineLogModel> record = Result<MachineLogModel>::fail(QString());
};

Q_DECLARE_METATYPE(MachineDetailReply)
