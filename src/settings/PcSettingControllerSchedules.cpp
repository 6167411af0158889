/*
 * Builds, checks, stores and lists the schedules of a farm. A new one passes through
 * scheduleAddGuard, which wants automatic scanning on and recent scan data, then buildSchedule,
 * which turns the form input into a model, then scheduleCheckAndSave, which stores it.
 * m_tempScheduleList, once set, is what shownScheduleList returns in place of the current farm's
 * list, so methods that change a schedule reload it from PlaceService before calling update(). The
 * thread delay is kept in Preferences and changed through the service.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QDateTime>
#include <QPointer>

#include "core/cache/Preferences.h"
#include "core/constant/HiConstant.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/DecimalText.h"
#include "settings/SettingUpdateIds.h"

#include <cmath>
#include <limits>

using PcSettingShared::newId;
using PcSettingShared::requiredKey;

namespace {

const QString prefix = QStringLiteral("[PcSettingController]");
const QString tooSmallKey = QStringLiteral(u"请大于1");

} // namespace

QList<ScheduleModel> PcSettingController::shownScheduleList() const
{
    // A list that is set but empty counts as set: the page then shows no schedules instead of
    // falling back to the current farm.
    if (m_tempScheduleList)
        return *m_tempScheduleList;
    PlaceService *places = placeService();
    return places ? places->currPlaceScheduleList() : QList<ScheduleModel>();
}

// Tells whether the current farm's scan data is no older than one automatic scan interval. A
// missing service, a failed query or a farm without any record gives false, while a record that
// has no update time gives true.
bool PcSettingController::isTimeDifferenceWithinRange(qint64 nowMs) const
{
    PlaceService *places = placeService();
    DbService *db = ServiceRegistry::instance().find<DbService>();
    if (!places || !db)
        return false;
    // Minutes to milliseconds, widened to 64 bits before multiplying: an interval of 10 gives
    // 600000.
    const qint64 intervalMs = qint64(places->autoScanSelectedValue()) * 60000;
    const auto oldest = db->machineDao().selectOneByTime(places->currentPlaceId());
    if (!oldest) {
        logger.i(QStringLiteral("isTimeDifferenceWithinRange: ") + oldest.error());
        return false;
    }
    if (!oldest.value())
        return false;
    const std::optional<qint64> updateAt = oldest.value()->updateAt;
    if (!updateAt)
        return true;
    // A time later than nowMs is refused by the first test; without it the negative difference
    // would pass as recent. With an interval of 10 minutes, an age of exactly 600000 ms still
    // passes.
    return *updateAt <= nowMs && nowMs - *updateAt <= intervalMs;
}

// Returns true when a schedule may be added. The scan switch is tested first, so with scanning off
// the age of the data is not queried. The result does not depend on the view, which is needed only
// for the alert.
bool PcSettingController::scheduleAddGuard()
{
    PlaceService *places = placeService();
    QString refusal;
    if (!places || !places->enableScanLoop())
        refusal = QStringLiteral(u"请确保已开启自动扫描功能");
    else if (!isTimeDifferenceWithinRange(QDateTime::currentMSecsSinceEpoch()))
        refusal = QStringLiteral(u"请重新扫描之后在尝试设置");
    if (!refusal.isEmpty() && m_view)
        m_view->alert(QStringLiteral(u"提示"), Translator::instance().translate(refusal));
    return refusal.isEmpty();
}

QString PcSettingController::validateScheduleCount(const QString &text)
{
    if (text.isEmpty())
        return requiredKey();
    const std::optional<double> number = DecimalText::read(text);
    if (!number) {
        // A numeral too large for a double ("1e309") is still a number, only no count.
        bool ok = false;
        if (const double value = text.toDouble(&ok); ok || !std::isinf(value))
            return QStringLiteral(u"请输入数字");
        logger.i(QStringLiteral(u"校验机器数量 格式出现异常: ") + QStringLiteral("%1 is out of range").arg(text));
        return tooSmallKey;
    }
    // Fractions are cut before the limits are tested: 2.7 counts as 2 and passes, 0.5 counts as 0
    // and is refused below. buildSchedule floors in the same way, so the count stored is the count
    // checked.
    const double whole = std::floor(*number);
    // Checked before any cast: a count beyond the int range is no count of miners.
    if (whole > double(std::numeric_limits<int>::max())) {
        logger.i(QStringLiteral(u"校验机器数量 格式出现异常: ") + QStringLiteral("%1 is out of range").arg(text));
        return tooSmallKey;
    }
    return whole < 1 ? tooSmallKey : QString();
}

// Produces a cron expression in the order minute, hour, day of month, month, weekday. Hour 8,
// minute 5 and the days "1" and "3" give "5 8 * * 1,3".
QString PcSettingController::buildScheduleCode(int hour, int minute, const QStringList &days)
{
    // Only the number of days is compared with the full week, so the list must hold distinct days.
    // A full week becomes "*".
    const QString weekdays = days.size() == HiConstant::SCHEDULE_WEEK_LIST().size() ? QStringLiteral("*")
                                                                                  : days.join(QLatin1Char(','));
    return QString::number(minute) + QLatin1Char(' ') + QString::number(hour) + QStringLiteral(" * * ") + weekdays;
}

QString PcSettingController::showRepeatValue(const QStringList &days)
{
    const Translator &translator = Translator::instance();
    const QList<HiConstant::Option> &week = HiConstant::SCHEDULE_WEEK_LIST();
    if (days.size() == week.size())
        return translator.translate(QStringLiteral(u"每天"));
    QStringList labels;
    // Labels follow the order of days, not that of the week list, and a day that matches no option
    // key adds nothing.
    for (const QString &day : days) {
        for (const HiConstant::Option &option : week) {
            if (option.key == day)
                labels.append(translator.translate(option.value));
        }
    }
    return labels.join(QStringLiteral(", "));
}

// Returns no value when the input is refused. A bad count is refused without an alert, a missing
// weekday with one, so a caller should show the message from validateScheduleCount itself.
std::optional<ScheduleModel> PcSettingController::buildSchedule(const QString &action, int hour, int minute,
                                                                const QStringList &days, const QString &count) const
{
    if (!validateScheduleCount(count).isEmpty())
        return std::nullopt;
    if (days.isEmpty()) {
        if (m_view)
            m_view->alert(QStringLiteral(u"提示"), Translator::instance().translate(QStringLiteral(u"请选择星期")));
        return std::nullopt;
    }
    ScheduleModel schedule;
    schedule.id = newId();
    schedule.placeId = _shownPlaceId();
    schedule.action = action;
    // Both parts are padded to two digits, so 8 and 5 give "08:05", whereas the schedule code uses
    // the plain numbers.
    schedule.time = QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    schedule.repeat = days;
    // Dereferencing is allowed because validateScheduleCount above has refused text that
    // DecimalText cannot read, and the value fits because it also refused counts beyond the int
    // range.
    schedule.count = qint64(std::floor(*DecimalText::read(count)));
    schedule.enable = true;
    schedule.scheduleCode = buildScheduleCode(hour, minute, days);
    return schedule;
}

bool PcSettingController::scheduleCheckAndSave(const ScheduleModel &schedule)
{
    logger.i(prefix + QStringLiteral(u" - scheduleCheckAndSave收到数据 model = =") + schedule.toString());
    PlaceService *places = placeService();
    // A farm picked for this page is enough by itself; the current farm matters only when
    // m_tempPlaceId is empty.
    if (!places || (m_tempPlaceId.isEmpty() && places->currentPlaceId().isEmpty())) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }
    if (m_view)
        m_view->showLoading();
    logger.i(QStringLiteral(u"添加调度器: ") + schedule.toString());
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    const Result<void> stored = places->addSchedule(schedule);
    // Reloaded before the result is examined, so the page shows what is stored after a failure as
    // well. The farm is the one written in the schedule.
    m_tempScheduleList = places->getScheduleListByPlaceId(schedule.placeId.value_or(QString()));
    update({SettingUpdateIds::scheduleSetting});
    if (!stored) {
        // The sheet stays open with the choices made.
        logger.i(prefix + QStringLiteral(u" - addSchedule - 添加调度器失败: ") + stored.error());
        if (m_view) {
            m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notSavedMessage(
                                                     QStringLiteral(u"调度器"), QStringLiteral("The schedule"), stored.error()));
            m_view->dismissLoading(0);
        }
        return false;
    }
    resetScheduleSheetPage();
    if (m_view) {
        m_view->showSuccess(0);
        m_view->dismissLoading(2000);
    }
    return true;
}

void PcSettingController::resetScheduleSheetPage()
{
    logger.i(QStringLiteral(u"重置Schedule Sheet页"));
    if (m_view)
        m_view->closeSheet();
}

void PcSettingController::doDelSchedule(const ScheduleModel &schedule)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    // The schedule is captured by value because the callback may run after the caller's reference
    // has ended.
    m_view->confirmDelete(QStringLiteral(u"确认删除调度器吗"), [self, schedule](bool ok) {
        if (!self || !ok)
            return;
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除调度器条目 ") + schedule.toString());
        if (PlaceService *places = self->placeService()) {
            const OperatorAlerts::ToldByCaller told; // a refusal below says why
            const Result<void> deleted = places->delSchedule(schedule);
            // The list is read again and the views updated before the outcome is reported, so the
            // page is already current when the report is made.
            self->m_tempScheduleList = places->getScheduleListByPlaceId(self->_shownPlaceId());
            self->update({SettingUpdateIds::scheduleSetting});
            self->_reportDeletion(bool(deleted), deleted.error(), QStringLiteral(u"doDelSchedule - 删除调度器出现异常 "),
                                  QStringLiteral(u"调度器"), QStringLiteral("The schedule"));
        } else {
            logger.i(QStringLiteral(u"doDelSchedule - 删除调度器出现异常 ") + QStringLiteral("no farm service"));
        }
        if (self->m_view)
            self->m_view->dismissLoading(2000);
    });
}

void PcSettingController::doEnableSchedule(const ScheduleModel &schedule, bool value)
{
    // The id is the key for the service call, and it is dereferenced from here on, so a schedule
    // without one is ignored.
    if (!schedule.id)
        return;
    logger.i(QStringLiteral(u"点击了是否启用调度器的开关: ") + *schedule.id + QStringLiteral(" value : [")
             + (value ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    PlaceService *places = placeService();
    if (!places)
        return;
    _storeChoice([&] { return places->enableSchedule(*schedule.id, value); });
    // Reloads only a list that was already set; otherwise shownScheduleList asks the service
    // anyway. This also runs after a failed store, which returns the switch to its stored state.
    if (m_tempScheduleList)
        m_tempScheduleList = places->getScheduleListByPlaceId(_shownPlaceId());
    update({SettingUpdateIds::scheduleSetting});
}

double PcSettingController::threadDelay() const
{
    return Preferences::instance().threadDelay();
}

void PcSettingController::changeThreadDelay(double seconds)
{
    if (PlaceService *places = placeService()) {
        _storeChoice([&] { return places->changeThreadDelay(seconds); });
    }
    // Sent whether or not the delay was stored, so the view reads threadDelay() again and shows
    // the value in effect.
    update({SettingUpdateIds::scheduleSetting});
}
