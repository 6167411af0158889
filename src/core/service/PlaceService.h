#pragma once

#include "core/cache/Preferences.h"
#include "core/model/AppSettingModel.h"
#include "core/model/CustomField.h"
#include "core/model/KeyValueModel.h"
#include "core/model/NetworkSegment.h"
#include "core/model/NetworkSegmentMap.h"
#include "core/model/Place.h"
#include "core/model/PoolModel.h"
#include "core/model/ScheduleModel.h"
#include "core/model/Segment.h"
#include "core/model/TriggerModel.h"
#include "core/util/Result.h"

#include <QHash>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class CronJob;
class FarmSettingsDocument;
class HiCache;
class ScanIpDao;

// The farm service: the farm settings document (farms, current farm, IP segments, custom
// fields), the pool presets, the alert triggers, the schedules, and the scan settings, for
// the whole run. Every change is written to the preferences at once. UI thread only.
//
// The service edits the farm settings document it is given in place and stores it whole
// through it: in the program that is HiConstant's document, which the compact settings edit
// too, so neither side's save undoes the other's change.
class PlaceService : public QObject
{
    Q_OBJECT

public:
    // The program's service: over the program's preferences and cached settings document,
    // loaded. ipDao is the store the segment and farm deletions remove addresses from.
    static std::unique_ptr<PlaceService> init(ScanIpDao &ipDao);
    // The registered service, or null.
    static PlaceService *to();

    // The process-wide scan thread count that bounds every fan-out: 30 until the service
    // has loaded the stored value. Readable from any thread.
    static int defaultThreadCount() { return s_defaultThreadCount.load(); }

    // A service over the given preferences, document and address store; nothing is read
    // until initSetting().
    PlaceService(HiCache &cache, FarmSettingsDocument &document, ScanIpDao &ipDao, QObject *parent = nullptr);

    // Loads everything from the preferences, storing the defaults of the scan settings when
    // they are absent. A stored list that cannot be read is logged, kept under its key plus
    // "_backup", and replaced by an empty list.
    void initSetting();

    // The current farm.
    std::optional<Place> currentPlace() const;
    QString currentPlaceId() const;
    QString currentPlaceName() const;
    // Valid until the next segment or farm edit.
    const NetworkSegment *currentNetworkSegment() const;
    QList<Segment> segmentList() const;
    // The texts of the current farm's enabled segments, in list order.
    QStringList currentEnableSegment() const;
    QList<Segment> getSegmentListByPlaceId(const QString &placeId) const;
    QList<TriggerModel> currPlaceTriggerList() const;
    QList<TriggerModel> currPlaceEnableTriggerList() const;
    QList<TriggerModel> getTriggerListByPlaceId(const QString &placeId) const;
    // The farm's enabled triggers, in stored order.
    QList<TriggerModel> getEnableTriggerListByPlaceId(const QString &placeId) const;
    QList<ScheduleModel> currPlaceScheduleList() const;
    QList<ScheduleModel> getScheduleListByPlaceId(const QString &placeId) const;

    FarmSettingsDocument &document() const { return m_document; }
    const AppSettingModel &settingModel() const { return m_settingModel; }
    const QList<Place> &placeList() const { return *m_settingModel.placeList; }
    const NetworkSegmentMap &networkSegmentMap() const { return *m_settingModel.networkSegmentMap; }
    const QList<CustomField> &fieldList() const { return *m_settingModel.fieldList; }
    const QList<PoolModel> &poolList() const { return m_poolList; }
    const QList<TriggerModel> &triggerList() const { return m_triggerList; }
    const QList<ScheduleModel> &scheduleList() const { return _scheduleList; }

    // The scan settings as stored (read through the preferences).
    bool enableScanLoop() const { return m_prefs.scanLoop(); }
    static const QList<int> &autoScanList();
    int autoScanSelectedValue() const { return m_prefs.autoScanInterval(); }
    static const QList<int> &threadCountList();
    int threadCountSelectedValue() const { return m_prefs.threadCount(); }
    double threadDelay() const { return m_prefs.threadDelay(); }
    static const QList<double> &threadDelayList();

    // Every change below is stored at once; a failed store changes nothing and comes back
    // with its reason.

    // Farms.
    Result<void> doAddPlace(const Place &place);
    // Makes that farm current; an identifier of no farm changes nothing.
    Result<void> changeCurrentPlace(const QString &placeId);
    // Deletes the farm with its segments, their stored addresses, its triggers and its
    // schedules with their jobs. The addresses go last: when their deletion fails, the farm
    // is stored back whole.
    Result<void> doDelPlace(const Place &place);
    Result<void> saveSettingConfig();

    // IP segments; an empty farm identifier means the current farm.
    Result<void> addNetworkSegment(const Place &place, const QString &segment, const std::optional<QString> &desc);
    // Removes the first segment with that text and its stored addresses (under the trimmed
    // text), keeping the addresses while an equal segment of the farm remains. When the
    // address deletion fails the segment is stored back.
    Result<bool> delNetworkSegment(const QString &placeId, const QString &segment);
    Result<void> enableSegment(const QString &placeId, const QString &segment, bool enable);

    // Whether the stored password of that preset could not be read. It is then absent from
    // the preset and kept as stored; an operation must not send the preset without it.
    bool isPasswordUnreadable(const QString &poolId) const;
    // The presets whose stored password could not be read, in list order.
    QList<PoolModel> poolsWithUnreadablePassword() const;
    // Tries the passwords that could not be read once more (the right key may be back);
    // those read now are the presets' again. True, and a change announced, when one was read.
    bool readPasswordsAgain();

    // Pool presets; the whole list is stored with every password protected. Fails, storing
    // nothing, when a password cannot be protected.
    Result<void> addPool(const PoolModel &pool);
    Result<void> editPool(const PoolModel &pool);
    Result<void> delPool(const PoolModel &pool);
    // Adds a copy of the preset `poolId` under `copyId`, its password included: a password
    // that could not be read is carried as stored, so the copy is refused and read again
    // like its original. Fails when no preset has that id.
    Result<void> copyPool(const QString &poolId, const QString &copyId);

    // Alert triggers; the whole list is stored after every change.
    Result<void> addTrigger(const TriggerModel &trigger);
    Result<void> delTrigger(const TriggerModel &trigger);
    Result<void> enableTrigger(const QString &id, bool enable);

    // Schedules; the whole list is stored after every change. Each schedule has one cron job,
    // from its addition (or the start) until it or its farm is deleted; a job reads the
    // schedule's enable flag when it fires.
    Result<void> addSchedule(const ScheduleModel &schedule);
    Result<void> delSchedule(const ScheduleModel &schedule);
    Result<void> enableSchedule(const QString &id, bool enable);
    // The schedule with that id while a run of it may act: it is still listed, enabled, and
    // its farm still exists. Otherwise none, with the reason logged.
    std::optional<ScheduleModel> runnableSchedule(const QString &id) const;
    // The running jobs, each under its schedule's id.
    const QList<KeyValueModel<std::shared_ptr<CronJob>>> &scheduleCronList() const { return m_scheduleCronList; }
    // The clock of the jobs made from now on; the system's until one is set. The clock must
    // outlive them.
    void setClock(Clock &clock);
    // The clock that planned times (schedule jobs, monitor-log captures) are read from.
    Clock &clock() const;

    // Scan settings.
    Result<void> updateScanLoop(bool enable);
    Result<void> changeAutoScan(int minutes);
    Result<void> changeAutoScanThreadCount(int count);
    Result<void> changeThreadDelay(double seconds);

signals:
    // Any of the service's lists or settings changed.
    void changed();

private:
    QString _resolvePlaceId(const QString &placeId) const;
    NetworkSegment *_group(const QString &placeId);
    Segment *_firstSegment(const QString &placeId, const QString &segment);
    // The list stored under the key; a value that cannot be read is kept aside under the key
    // plus "_backup", raised to the operator, and read as an empty list.
    template<typename T>
    QList<T> _readStoredList(const QString &key);
    void _loadPools();
    template<typename T>
    QList<T> _loadList(const QString &key, const QString &logPrefix);
    Result<void> _storePools();
    // Applies a change to the pool list and stores it; a failed store undoes the change.
    // Logs a failed preference write (the store has raised it to the operator already);
    // true when it was written.
    bool _stored(const Result<void> &written);
    Result<void> _changePools(const std::function<void()> &change);
    Result<void> _storeTriggers();
    Result<void> _storeSchedules();
    // Applies a change to the farm document, triggers or schedules and stores what it
    // touched; a failed store puts all three back, so what the panels show stays what is
    // stored (the cache has already told the operator).
    Result<void> _changeSettings(const std::function<Result<void>()> &changeAndStore);
    void _startScheduleJob(const ScheduleModel &schedule);
    // Closes and forgets the job filed under the id; false when there is none.
    bool _closeScheduleJob(const QString &id);
    // One run of the schedule's job: the enable check here, the rest by the schedule runner.
    QFuture<void> _doExecCronJob(const QString &id);

    static std::atomic<int> s_defaultThreadCount;

    HiCache &m_cache;
    Preferences &m_prefs;
    FarmSettingsDocument &m_document;
    AppSettingModel &m_settingModel;
    ScanIpDao &m_ipDao;
    QList<PoolModel> m_poolList;
    // Pool id -> its stored protected password that could not be read this run.
    QHash<QString, QString> m_sealedPasswords;
    QList<TriggerModel> m_triggerList;
    QList<ScheduleModel> _scheduleList;
    QList<KeyValueModel<std::shared_ptr<CronJob>>> m_scheduleCronList;
    QPointer<Clock> m_clock;
};
