#pragma once

#include "core/model/ScanIpModel.h"

#include <QList>

// The start record of a scan worker: the addresses of its shard. The spawner's result port
// is the worker's `message` signal.
struct IsolateData
{
    QList<ScanIpModel> ips;
};
