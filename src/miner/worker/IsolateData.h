#pragma once

#include "core/model/ScanIpModel.h"
#include "miner/parse/ScanResultParser.h"

#include <QList>

// The start record of a scan worker: the addresses of its shard and what their records are
// parsed with. The spawner's result port is the worker's `message` signal.
struct IsolateData
{
    QList<ScanIpModel> ips;
    ScanParseContext parse;
};
