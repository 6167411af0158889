/*
 * Carries out one sleep or wake schedule: it waits until no scan runs, draws machines of the farm
 * from the database and hands them in shards to the command workers. The wait is a timer that
 * calls the same step again, so no thread is blocked. The future finishes once the commands have
 * been handed over or there is nothing to do, not when the workers end.
 */
#include "fleet/ScheduleRun.h"

#include <QPromise>
#include <QTimer>

#include "core/db/MachineLogDao.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/helpers/HiUtils.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/QuickActions.h"

#include <algorithm>
#include <limits>

namespace {

const QString prefix = QStringLiteral("[PlaceService]");

QString actionName(const QString &action)
{
    return action == QStringLiteral("1") ? QStringLiteral(u"睡眠") : QStringLiteral(u"唤醒");
}

} // namespace

QStringList ScheduleRun::commandList(const QString &action)
{
    if (action == QStringLiteral("1"))
        return {QStringLiteral("ascset|0,softoff")};
    if (action == QStringLiteral("2"))
        return {QStringLiteral("ascset|0,reboot,1")};
    return {};
}

QFuture<void> ScheduleRun::run(const ScheduleModel &schedule)
{
    // Shared because QPromise can't be copied, while the timer callback that carries it from step
    // to step must be copyable.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    step(schedule, promise);
    return promise->future();
}

void ScheduleRun::step(const ScheduleModel &schedule, const std::shared_ptr<QPromise<void>> &promise)
{
    // Asked again at every step: the schedule or its farm may have been deleted or switched
    // off while the run waited.
    PlaceService *places = PlaceService::to();
    // Only the id of the passed schedule is used. The run acts on the copy looked up here, so
    // changes made during the wait count.
    const std::optional<ScheduleModel> current =
        places ? places->runnableSchedule(schedule.id.value_or(QString())) : std::nullopt;
    PcHomeController *home = ServiceRegistry::instance().find<PcHomeController>();
    if (!current || !home) {
        promise->finish();
        return;
    }
    if (home->isScanning()) {
        logger.i(prefix + QStringLiteral(u" - 正在扫描IP中, 等待10秒后重新检查是否扫描中"));
        // With this object as context, the timer is dropped if the object is destroyed first; the
        // last reference to the promise then goes and the future is cancelled.
        QTimer::singleShot(Timeouts::current().scheduleScanWaitMs, this,
                           [this, schedule, promise] { step(schedule, promise); });
        return;
    }
    act(*home, *current);
    promise->finish();
}

void ScheduleRun::act(PcHomeController &home, const ScheduleModel &schedule)
{
    const QString placeId = schedule.placeId.value_or(QString());
    const QString action = schedule.action.value_or(QString());
    // The stored count was checked when it was typed; a hand-edited one is kept in range.
    const int count = int(std::clamp<qint64>(schedule.count.value_or(0), 0, std::numeric_limits<int>::max()));
    DbService *db = ServiceRegistry::instance().find<DbService>();
    if (!db)
        return;
    const Result<QList<MachineLogModel>> records = db->machineDao().getRandomMachineLogList(placeId, action, count);
    if (!records) {
        logger.i(prefix + QStringLiteral(" - ") + records.error());
        return;
    }
    if (records.value().isEmpty()) {
        logger.i(prefix + QStringLiteral(u" - 没有找到要执行的机器, 结束.."));
        logger.i(QStringLiteral(u"矿场:") + placeId + QStringLiteral(u" 执行的操作:") + actionName(action)
                 + QStringLiteral(u" 操作，目标机器数:") + QString::number(count) + QStringLiteral(u"  实际查询数:0"));
        return;
    }
    logger.i(prefix + QStringLiteral(u" - 继续执行.."));
    QList<ScanIpModel> devices;
    for (const MachineLogModel &record : records.value()) {
        ScanIpModel device;
        device.placeId = record.placeId;
        device.ip = record.ip;
        device.port = 4028;
        device.cpuType = record.cpu;
        devices.append(device);
    }
    const int n = int(devices.size());
    // No more shards than devices: 3 devices with a thread count of 8 give 3 shards.
    const int k = std::min(n, PlaceService::defaultThreadCount());
    logger.i(prefix + QStringLiteral(u" - 睡眠与唤醒需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
    const QList<QList<ScanIpModel>> shards = HiUtils::splitList(devices, k);
    logger.i(QStringLiteral(u"矿场:") + placeId + QStringLiteral(u" 执行的操作:") + actionName(action)
             + QStringLiteral(u" 操作，机器数:") + QString::number(n));
    // False leaves out the result message, so a run that can't start shows only in the log.
    const Result<bool> started = home.quickActions()->multiCommonAction(shards, commandList(action), false);
    if (!started)
        logger.i(prefix + QStringLiteral(" - ") + started.error());
}
