#pragma once

#include <QDateTime>
#include <QList>

#include "core/model/ScanIpModel.h"

// The state of a running monitor log; held in memory only, never stored or printed.
struct MonitorLogModel
{
    qint64 monitoringCycle = 0; // captures in all
    qint64 executionFrequency = 0; // seconds between captures
    QList<ScanIpModel> selectedMachineIPs;
    QDateTime startDate; // local time
};
