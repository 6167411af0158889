#pragma once

#include "core/model/ScanIpModel.h"
#include "miner/firmware/UpgradeCommandList.h"

#include <QList>
#include <QString>

// The start record of an upgrade worker: its shard, the run's command list (packets shared
// with every other worker of the run) and the firmware file's path for the HTTP uploads,
// which read the file anew each time.
struct UpgradeMessageData
{
    QList<ScanIpModel> ips;
    UpgradeCommandList cmdList;
    QString file;
};
