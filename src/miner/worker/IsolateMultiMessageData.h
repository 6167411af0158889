#pragma once

#include "core/model/ScanIpModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The start record of a command worker: its shard, the commands for every device, and what
// the worker may not read from elsewhere while it runs. The spawner's result port is the
// worker's `message` signal.
struct IsolateMultiMessageData
{
    QList<ScanIpModel> ips;
    QStringList cmdList;
    // The change-IP sheet's manual flag: the typed mask, gateway and DNS servers are sent.
    bool manualNetwork = false;
    // The farm's thread delay in whole milliseconds, read when the batch starts; absent when
    // it could not be read.
    std::optional<int> threadDelayMs;
    // The miners' administrator account, the prefix of the pool commands; absent when unset.
    std::optional<QString> adminUser;
    std::optional<QString> adminPassword;
};
