#pragma once

#include "miner/detail/MachineDetailReply.h"

#include <QObject>

#include <functional>

// Refreshes one miner outside a scan on a background worker, so the UI thread never waits on
// the network. `done` runs on the caller's thread with the worker's reply, unless `context`
// is destroyed first: then the worker is asked to stop and its reply dropped. Storing the
// fresh record is the caller's: the database belongs to the UI thread.
//
// Requests and time-outs: the road's commands to the row's address, port 4028, one attempt
// each, with the TCP time-outs of Timeouts.
class MachineDetailRefresh
{
public:
    using Done = std::function<void(const MachineDetailReply &reply)>;

    MachineDetailRefresh() = delete;

    // The road of a stored row: Antminer when its machine-type label contains "蚂蚁矿机",
    // the maker's road for every other row, one without a label included.
    static MachineDetailRoad roadOf(const MachineLogModel &row);

    static void start(QObject *context, const MachineDetailRequest &request, Done done);
};
