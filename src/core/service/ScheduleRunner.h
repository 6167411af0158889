#pragma once

#include "core/model/ScheduleModel.h"

#include <QFuture>

// The part of a schedule's run that reaches the miners: the fleet layer registers one, and
// the job finds it by type each time it fires (none while no layer can act).
class ScheduleRunner
{
public:
    virtual ~ScheduleRunner() = default;

    // A run of an enabled schedule; the future finishes when the run has ended.
    virtual QFuture<void> run(const ScheduleModel &schedule) = 0;
};
