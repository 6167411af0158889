#pragma once

#include "core/service/ScheduleRunner.h"

#include <QObject>

#include <memory>

class PcHomeController;
template<typename T>
class QPromise;

// A schedule's run on the fleet side: it waits while the fleet controller scans, draws up to
// `count` stored records of the schedule's farm whose state suits the action, and hands them
// with the sleep or wake command to the controller's command fan-out, without a result
// message. The controller is looked up by type at every step, since the fleet page may be
// gone or built again in between; with none (the compact layout) the run ends.
class ScheduleRun : public QObject, public ScheduleRunner
{
    Q_OBJECT

public:
    using QObject::QObject;

    QFuture<void> run(const ScheduleModel &schedule) override;

    // The command of an action: "1" sleep, "2" wake; empty for any other key.
    static QStringList commandList(const QString &action);

private:
    void step(const ScheduleModel &schedule, const std::shared_ptr<QPromise<void>> &promise);
    static void act(PcHomeController &home, const ScheduleModel &schedule);
};
