#pragma once

#include "core/model/ScanIpModel.h"
#include "miner/firmware/UpgradeCommandList.h"

#include <QList>
#include <QString>

// The start record of an upgrade worker: its shard, the run's command list (packets and
// the image they carry, shared with every other worker of the run) and the firmware file's
// path, whose name the HTTP uploads give the image they send.
struct UpgradeMessageData
{
    QList<ScanIpModel> ips;
    UpgradeCommandList cmdList;
    QString file;
};
