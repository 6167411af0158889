/*
 * Keeps three things in step: the schedule list, its stored form and the cron jobs. Adding and
 * deleting first change and store the list through _changeSettings, and touch the jobs only once
 * that has succeeded. Switching a schedule on or off leaves its job alone. A job knows only an id,
 * so each firing looks the schedule up again, passes it through runnableSchedule and hands the
 * resulting copy to the ScheduleRunner found in the registry.
 */
#include "core/service/PlaceService.h"

#include <QPromise>

#include <algorithm>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/cron/CronJob.h"
#include "core/log/Logger.h"
#include "core/model/RecordListJson.h"
#include "core/service/ScheduleRunner.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Clock.h"

namespace {

const QString prefix = QStringLiteral("[PlaceService]");

// A future that is already complete, for firings that have nothing to run. The promise is finished
// before it goes out of scope because Qt cancels the future of a promise destroyed unfinished.
QFuture<void> finishedRun()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

QString printEntry(const KeyValueModel<std::shared_ptr<CronJob>> &entry)
{
    return QStringLiteral("KeyValueModel {key: ") + entry.key + QStringLiteral(", value: CronJob(")
           + (entry.value ? entry.value->expression().text() : QString()) + QStringLiteral(")}");
}

} // namespace

void PlaceService::setClock(Clock &clock)
{
    m_clock = &clock;
}

Clock &PlaceService::clock() const
{
    // The QPointer turns null when the clock object is destroyed, so later callers get the system
    // clock instead of a dangling reference.
    return m_clock ? *m_clock : Clock::system();
}

Result<void> PlaceService::_storeSchedules()
{
    return m_cache.setString(PrefKeys::scheduleSettingKey, RecordListJson<ScheduleModel>::write(_scheduleList));
}

void PlaceService::_startScheduleJob(const ScheduleModel &schedule)
{
    // An absent code is parsed as empty text. When parsing fails the reason is logged and no job
    // is filed.
    const Result<CronExpression> expression = CronExpression::parse(schedule.scheduleCode.value_or(QString()));
    if (!expression) {
        logger.i(prefix + QStringLiteral(u" - addSchedule - 添加调度器失败: ") + expression.error());
        return;
    }
    const QString id = schedule.id.value_or(QString());
    // The id is captured by value because the job outlives this call and the schedule reference
    // passed in.
    auto job = std::make_shared<CronJob>(
        expression.value(), [this, id] { return _doExecCronJob(id); }, clock());
    m_scheduleCronList.append({id, std::move(job)});
}

bool PlaceService::_closeScheduleJob(const QString &id)
{
    for (qsizetype i = 0; i < m_scheduleCronList.size(); ++i) {
        if (m_scheduleCronList.at(i).key != id)
            continue;
        // The entry taken out still shares ownership of the job, which keeps it alive through
        // close() and the log line below.
        const KeyValueModel<std::shared_ptr<CronJob>> entry = m_scheduleCronList.takeAt(i);
        entry.value->close();
        // Both lengths are read after the removal: deleting one of three schedules with distinct
        // ids, each with a job, logs 2 and 2.
        logger.i(QStringLiteral("kv = ") + printEntry(entry) + QStringLiteral(" _scheduleList.length = ")
                 + QString::number(_scheduleList.size()) + QStringLiteral(" scheduleCronList.length = ")
                 + QString::number(m_scheduleCronList.size()));
        return true;
    }
    return false;
}

Result<void> PlaceService::addSchedule(const ScheduleModel &schedule)
{
    Result<void> stored = _changeSettings([&] {
        _scheduleList.append(schedule);
        return _storeSchedules();
    });
    // A failed store has already put the list back, so starting a job then would leave it firing
    // for an unlisted schedule.
    if (stored)
        _startScheduleJob(schedule);
    return stored;
}

Result<void> PlaceService::delSchedule(const ScheduleModel &schedule)
{
    const QString id = schedule.id.value_or(QString());
    Result<void> stored = _changeSettings([&] {
        _scheduleList.removeIf([&schedule](const ScheduleModel &each) { return each.id == schedule.id; });
        return _storeSchedules();
    });
    if (stored && !_closeScheduleJob(id))
        logger.i(prefix + QStringLiteral(u" - delSchedule - 删除调度器失败: ") + QStringLiteral("no job under the id ")
                 + id);
    return stored;
}

Result<void> PlaceService::enableSchedule(const QString &id, bool enable)
{
    // An id that matches nothing still stores the unchanged list and returns that store's result.
    return _changeSettings([&] {
        for (ScheduleModel &schedule : _scheduleList) {
            if (schedule.id == id)
                schedule.enable = enable;
        }
        return _storeSchedules();
    });
}

std::optional<ScheduleModel> PlaceService::runnableSchedule(const QString &id) const
{
    const auto found = std::find_if(_scheduleList.cbegin(), _scheduleList.cend(),
                                    [&id](const ScheduleModel &each) { return each.id == id; });
    if (found == _scheduleList.cend()) {
        logger.i(prefix + QStringLiteral(u" - 调度器已删除, 不执行..."));
        return std::nullopt;
    }
    // An absent enable flag counts as off.
    if (!found->enable.value_or(false)) {
        logger.i(prefix + QStringLiteral(u" - 不执行..."));
        return std::nullopt;
    }
    const bool farmExists = std::any_of(placeList().cbegin(), placeList().cend(),
                                        [&found](const Place &place) { return place.id == found->placeId; });
    if (!farmExists) {
        logger.i(prefix + QStringLiteral(u" - 调度器的场地已删除, 不执行..."));
        return std::nullopt;
    }
    return *found;
}

QFuture<void> PlaceService::_doExecCronJob(const QString &id)
{
    // The schedule as the list holds it now, so a switch made after the job started counts.
    const auto found = std::find_if(_scheduleList.cbegin(), _scheduleList.cend(),
                                    [&id](const ScheduleModel &each) { return each.id == id; });
    // A schedule deleted since the job was started ends here quietly, before the start of a run is
    // logged.
    if (found == _scheduleList.cend())
        return finishedRun();
    logger.i(prefix + QStringLiteral(u" _doExecCronJob 开始执行: ") + found->toString());
    const std::optional<ScheduleModel> schedule = runnableSchedule(id);
    if (!schedule)
        return finishedRun();
    ScheduleRunner *runner = ServiceRegistry::instance().find<ScheduleRunner>();
    // Without a registered runner the firing counts as finished at once.
    return runner ? runner->run(*schedule) : finishedRun();
}
