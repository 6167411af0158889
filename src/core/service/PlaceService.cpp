/*
 * Holds the farm settings in memory: places with their network segments, pool presets, triggers
 * and schedules, along with access to the scan timing. initSetting() loads the lists from the
 * cache, fills in missing timing values and starts the schedule jobs. Changes to places, triggers
 * and schedules go through _changeSettings(), edits of pool presets through _changePools(); both
 * take a snapshot, apply and store the change, put memory back on failure and emit changed()
 * either way. Deletions that also drop scanned addresses store the settings first and restore them
 * when the address store refuses.
 */
#include "core/service/PlaceService.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/cache/UnreadablePreference.h"
#include "core/constant/HiConstant.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/ScanIpDao.h"
#include "core/log/Logger.h"
#include "core/model/JsonMembers.h"
#include "core/model/RecordListJson.h"
#include "core/security/SecretProtector.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/DecimalText.h"

#include <algorithm>

namespace {

QString backupKeyOf(const QString &key)
{
    return key + QStringLiteral("_backup");
}

bool sameText(const std::optional<QString> &field, const QString &text)
{
    // A missing field matches nothing, not even an empty text: nullopt against "" is false, while
    // a field holding "" against "" is true.
    return field && *field == text;
}

// The pool list as it is logged: every preset without its password.
QString poolsForLog(const QList<PoolModel> &pools)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const PoolModel &pool : pools) {
        nlohmann::ordered_json entry = pool.toJson();
        // By the time this is logged, _loadPools() has put the readable passwords into the presets
        // as plain text, so without this line they would reach the log.
        entry.erase("password");
        json.push_back(std::move(entry));
    }
    return JsonMembers::dump(json);
}

} // namespace

// Starts at the preference's default and takes the saved count in initSetting(), so a reader
// before that sees the default. changeAutoScanThreadCount() updates it later. Being atomic, it can
// be read from another thread without a lock.
std::atomic<int> PlaceService::s_defaultThreadCount{Preferences::defaultText(PrefKeys::threadCountIntervalKey).toInt()};

std::unique_ptr<PlaceService> PlaceService::init(ScanIpDao &ipDao)
{
    auto service = std::make_unique<PlaceService>(HiCache::getInstance(), HiConstant::settingDocument(), ipDao);
    // The changed() emitted in here comes before the caller has the object and can connect to it,
    // so a new listener has to read the current state itself.
    service->initSetting();
    return service;
}

PlaceService *PlaceService::to()
{
    return ServiceRegistry::instance().find<PlaceService>();
}

PlaceService::PlaceService(HiCache &cache, FarmSettingsDocument &document, ScanIpDao &ipDao, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
    , m_prefs(Preferences::of(cache))
    , m_document(document)
    , m_settingModel(document.model())
    , m_ipDao(ipDao)
{
}

const QList<int> &PlaceService::autoScanList()
{
    // In minutes, the unit changeAutoScan() takes. Built on the first call and kept for the run,
    // so the returned reference stays valid.
    static const QList<int> options{5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    return options;
}

const QList<int> &PlaceService::threadCountList()
{
    static const QList<int> options{8, 16, 20, 30, 50, 100, 200};
    return options;
}

const QList<double> &PlaceService::threadDelayList()
{
    // In seconds, the unit changeThreadDelay() takes: 0.2 is 200 ms.
    static const QList<double> options{0.2, 0.5, 1.0, 2.0, 3.0, 5.0};
    return options;
}

template<typename T>
QList<T> PlaceService::_readStoredList(const QString &key)
{
    const std::optional<QString> text = m_cache.get<QString>(key);
    // Three cases: a text is parsed, a key that exists but yields no text is an error, and an
    // absent key is simply an empty list. Without the contains() check a value of the wrong type
    // would pass for "nothing stored", and the next save would overwrite it.
    Result<QList<T>> list = text ? RecordListJson<T>::read(*text)
        : m_cache.contains(key)
            // A list where a text belongs: a hand edit lost the text's quotes.
            ? Result<QList<T>>::fail(QStringLiteral("the stored value is not a text"))
            : Result<QList<T>>::ok({});
    if (list)
        return std::move(list).value();
    // Start-up never fails on it: the value is kept aside, the operator told, and the list
    // starts empty, so the next save cannot overwrite what was stored without a copy.
    const QString backupKey = backupKeyOf(key);
    logger.i(QStringLiteral(u"[initSetting] 读取") + key + QStringLiteral(u"出现异常 - ") + list.error()
             + QStringLiteral(u", 已备份到 ") + backupKey);
    // Without a copy aside the value stays where it is, so nothing is lost.
    if (_stored(UnreadablePreference::keepAside(m_cache, key, backupKey, list.error(), OperatorAlerts::instance())))
        _stored(m_cache.remove(key));
    return {};
}

template<typename T>
QList<T> PlaceService::_loadList(const QString &key, const QString &logPrefix)
{
    QList<T> list = _readStoredList<T>(key);
    // The cache is asked again after the read because _readStoredList() removes an unreadable
    // value once its copy is aside; that case was already logged there and needs no second line
    // with an empty list.
    if (!m_cache.get<QString>(key).value_or(QString()).isEmpty())
        logger.i(logPrefix + RecordListJson<T>::write(list));
    return list;
}

void PlaceService::_loadPools()
{
    m_poolList = _readStoredList<PoolModel>(PrefKeys::poolSettingKey);
    // Emptied together with the reload of the list, so no sealed password of an earlier load stays
    // behind under an id that is no longer listed.
    m_sealedPasswords.clear();
    for (PoolModel &pool : m_poolList) {
        if (!pool.password)
            continue;
        // A plain password stored before protection existed comes back from unprotect() unchanged;
        // the next _storePools() then writes it protected.
        const Result<QString> plain = SecretProtector::unprotect(*pool.password);
        if (plain) {
            pool.password = plain.value();
        } else {
            logger.i(QStringLiteral(u"[initSetting] 矿池密码无法解密, id: [") + pool.id.value_or(QString())
                     + QStringLiteral("] ") + plain.error());
            // Kept as stored, so a later save writes it back unchanged.
            m_sealedPasswords.insert(pool.id.value_or(QString()), *pool.password);
            // Reset only after the stored form was copied to m_sealedPasswords. Left in place, the
            // sealed text would look like a typed password to whoever reads the preset.
            pool.password.reset();
        }
    }
    if (!m_cache.get<QString>(PrefKeys::poolSettingKey).value_or(QString()).isEmpty())
        logger.i(QStringLiteral(u"矿池配置数据: ") + poolsForLog(m_poolList));
}

// Loads everything once at start-up. Nothing in here stops the start: an unreadable list begins
// empty, an unreadable pool password is set aside, and a default that cannot be stored is only
// logged by _stored().
void PlaceService::initSetting()
{
    _loadPools();
    m_triggerList = _loadList<TriggerModel>(PrefKeys::triggerSettingKey, QStringLiteral(u"触发器配置数据: "));
    _scheduleList = _loadList<ScheduleModel>(PrefKeys::scheduleSettingKey, QStringLiteral(u"调度器配置数据: "));

    // Absent or unreadable values read as their defaults, which are stored now.
    if (!m_cache.get<int>(PrefKeys::autoScanIntervalKey))
        _stored(m_prefs.setAutoScanInterval(m_prefs.autoScanInterval()));

    if (!m_cache.get<int>(PrefKeys::threadCountIntervalKey))
        _stored(m_prefs.setThreadCount(m_prefs.threadCount()));
    // Read through m_prefs rather than from the cache entry, so the value is right whether the
    // count was saved earlier or has just been filled in.
    s_defaultThreadCount.store(m_prefs.threadCount());
    logger.i(QStringLiteral(u"初始化线程个数:") + QString::number(m_prefs.threadCount()));

    const std::optional<QString> delayText = m_cache.get<QString>(PrefKeys::threadDelayIntervalKey);
    const std::optional<double> delay = delayText ? DecimalText::read(*delayText) : std::nullopt;
    // The delay is stored as text, so it is parsed here instead of being fetched as a number. A
    // text such as "-1" parses but is still turned down by the range check, logged, and written
    // again from m_prefs; an absent one is written without the log line.
    if (!delay || *delay < 0) {
        if (delayText)
            logger.i(QStringLiteral(u"[initSetting] 线程延迟无法读取: ") + *delayText);
        _stored(m_prefs.setThreadDelay(m_prefs.threadDelay()));
    }
    logger.i(QStringLiteral(u"初始化线程延迟:") + DecimalText::withFraction(m_prefs.threadDelay()));

    if (!_scheduleList.isEmpty()) {
        logger.i(QStringLiteral(u"[PlaceService] - scheduleList 不为空"));
        // The jobs start after the pools, triggers and scan settings above are loaded, so a job
        // finds them in place.
        for (const ScheduleModel &schedule : std::as_const(_scheduleList))
            _startScheduleJob(schedule);
    }

    logger.i(QStringLiteral(u"PlaceService  初始化完毕"));
    emit changed();
}

std::optional<Place> PlaceService::currentPlace() const
{
    return m_settingModel.currentPlace;
}

QString PlaceService::currentPlaceId() const
{
    return m_settingModel.currentPlace ? m_settingModel.currentPlace->id.value_or(QString()) : QString();
}

QString PlaceService::currentPlaceName() const
{
    return m_settingModel.currentPlace ? m_settingModel.currentPlace->placeName.value_or(QString()) : QString();
}

const NetworkSegment *PlaceService::currentNetworkSegment() const
{
    // Null has two causes: no place is selected, or the selected place has no segment group yet.
    // segmentList() turns both into an empty list.
    if (!m_settingModel.currentPlace)
        return nullptr;
    return networkSegmentMap().find(currentPlaceId());
}

QList<Segment> PlaceService::segmentList() const
{
    const NetworkSegment *group = currentNetworkSegment();
    return group && group->segmentList ? *group->segmentList : QList<Segment>{};
}

QStringList PlaceService::currentEnableSegment() const
{
    QStringList texts;
    for (const Segment &segment : segmentList()) {
        if (segment.enable.value_or(false) && segment.segment)
            texts.append(*segment.segment);
    }
    return texts;
}

QList<Segment> PlaceService::getSegmentListByPlaceId(const QString &placeId) const
{
    // An empty id means the current place here. The trigger and schedule look-ups below do not
    // resolve it that way: they compare the id as given.
    const NetworkSegment *group = networkSegmentMap().find(_resolvePlaceId(placeId));
    return group && group->segmentList ? *group->segmentList : QList<Segment>{};
}

QList<TriggerModel> PlaceService::getTriggerListByPlaceId(const QString &placeId) const
{
    QList<TriggerModel> triggers;
    for (const TriggerModel &trigger : m_triggerList) {
        // A trigger without a place id belongs to no place and is left out for every id asked for,
        // the empty one included.
        if (sameText(trigger.placeId, placeId))
            triggers.append(trigger);
    }
    return triggers;
}

QList<TriggerModel> PlaceService::currPlaceTriggerList() const
{
    return getTriggerListByPlaceId(currentPlaceId());
}

QList<TriggerModel> PlaceService::currPlaceEnableTriggerList() const
{
    return getEnableTriggerListByPlaceId(currentPlaceId());
}

QList<TriggerModel> PlaceService::getEnableTriggerListByPlaceId(const QString &placeId) const
{
    QList<TriggerModel> triggers;
    for (const TriggerModel &trigger : getTriggerListByPlaceId(placeId)) {
        if (trigger.enable.value_or(false))
            triggers.append(trigger);
    }
    return triggers;
}

QList<ScheduleModel> PlaceService::getScheduleListByPlaceId(const QString &placeId) const
{
    QList<ScheduleModel> schedules;
    for (const ScheduleModel &schedule : _scheduleList) {
        if (sameText(schedule.placeId, placeId))
            schedules.append(schedule);
    }
    return schedules;
}

QList<ScheduleModel> PlaceService::currPlaceScheduleList() const
{
    return getScheduleListByPlaceId(currentPlaceId());
}

// Runs a change that edits the members and stores them, and returns the store's result. On failure
// the three members go back to their snapshot, and changed() follows in both cases, so listeners
// read the final state. The snapshot shares list data with the members until one of them is
// written: a pointer or iterator taken before this call must not be written through inside the
// change, but looked up again. Only memory is put back here; undoing a change that was already
// stored takes a second call, as in doDelPlace().
Result<void> PlaceService::_changeSettings(const std::function<Result<void>()> &changeAndStore)
{
    const AppSettingModel documentBefore = m_settingModel;
    const QList<TriggerModel> triggersBefore = m_triggerList;
    const QList<ScheduleModel> schedulesBefore = _scheduleList;
    const Result<void> stored = changeAndStore();
    if (!stored) {
        m_settingModel = documentBefore;
        m_triggerList = triggersBefore;
        _scheduleList = schedulesBefore;
    }
    emit changed();
    return stored;
}

Result<void> PlaceService::saveSettingConfig()
{
    // The whole shared document, with the usage mode the compact settings chose.
    return m_document.save();
}

Result<void> PlaceService::doAddPlace(const Place &place)
{
    // The append has to happen inside the change: done before it, the new place would be part of
    // the snapshot and survive a failed save.
    return _changeSettings([&] {
        m_settingModel.placeList->append(place);
        return saveSettingConfig();
    });
}

Result<void> PlaceService::changeCurrentPlace(const QString &placeId)
{
    for (const Place &place : placeList()) {
        if (sameText(place.id, placeId)) {
            logger.i(QStringLiteral("placeId = ") + placeId + QStringLiteral("  place = ") + place.toString());
            return _changeSettings([&] {
                // The current place is a copy of the list's entry, not a reference to it, which is
                // why doDelPlace() has to clear it separately.
                m_settingModel.currentPlace = place;
                return saveSettingConfig();
            });
        }
    }
    // An id that is not listed counts as success: nothing is changed or stored, and changed() is
    // not emitted.
    return Result<void>::ok();
}

// Deletes a place with its segments, triggers and schedules, then its scanned addresses, then
// stops its schedule jobs. Each step starts only when the one before succeeded, so a refused
// deletion leaves the jobs running for a place that still exists.
Result<void> PlaceService::doDelPlace(const Place &place)
{
    const QString placeId = place.id.value_or(QString());
    // A schedule of a deleted farm would act on records that no longer belong to any farm.
    QStringList scheduleIds;
    for (const ScheduleModel &schedule : std::as_const(_scheduleList)) {
        if (sameText(schedule.placeId, placeId))
            scheduleIds.append(schedule.id.value_or(QString()));
    }
    // A second set of snapshots beside the one in _changeSettings(): that one is gone once the
    // settings are stored, while these are still needed if the address store fails afterwards.
    const AppSettingModel documentBefore = m_settingModel;
    const QList<TriggerModel> triggersBefore = m_triggerList;
    const QList<ScheduleModel> schedulesBefore = _scheduleList;
    // Used for the deletion and for bringing the place back. It stops at the first failed write
    // and skips the schedules when the place had none, since that list is then unchanged.
    const auto storeAll = [&] {
        Result<void> result = _storeTriggers();
        if (result && !scheduleIds.isEmpty())
            result = _storeSchedules();
        return result ? saveSettingConfig() : result;
    };
    const Result<void> stored = _changeSettings([&] {
        if (m_settingModel.currentPlace && sameText(m_settingModel.currentPlace->id, placeId)) {
            logger.i(QStringLiteral(u"删除了已选择的场地, 将现有场置空"));
            m_settingModel.currentPlace.reset();
        }
        m_settingModel.placeList->removeIf([&placeId](const Place &each) { return sameText(each.id, placeId); });
        m_settingModel.networkSegmentMap->remove(placeId);
        m_triggerList.removeIf([&placeId](const TriggerModel &each) { return sameText(each.placeId, placeId); });
        _scheduleList.removeIf([&placeId](const ScheduleModel &each) { return sameText(each.placeId, placeId); });
        return storeAll();
    });
    if (!stored)
        return stored;

    const Result<qint64> deleted = m_ipDao.delScanIp(placeId);
    if (!deleted) {
        logger.i(QStringLiteral(u"[doDelPlace] 删除场地出现异常 - ") + deleted.error());
        // The farm comes back whole, with the addresses it still has.
        _stored(_changeSettings([&] {
            m_settingModel = documentBefore;
            m_triggerList = triggersBefore;
            _scheduleList = schedulesBefore;
            return storeAll();
        }));
        return Result<void>::fail(deleted.error());
    }
    // The ids were collected before the change, because by now the schedules are gone from
    // _scheduleList.
    for (const QString &id : std::as_const(scheduleIds))
        _closeScheduleJob(id);
    return Result<void>::ok();
}

QString PlaceService::_resolvePlaceId(const QString &placeId) const
{
    // The result can still be empty, when no id is given and no place is selected.
    return placeId.isEmpty() ? currentPlaceId() : placeId;
}

NetworkSegment *PlaceService::_group(const QString &placeId)
{
    return m_settingModel.networkSegmentMap->find(_resolvePlaceId(placeId));
}

Segment *PlaceService::_firstSegment(const QString &placeId, const QString &segment)
{
    NetworkSegment *group = _group(placeId);
    if (!group || !group->segmentList)
        return nullptr;
    // Only the first entry with exactly this text is found, so of two equal segments
    // enableSegment() switches the first. The pointer leads into the live settings and should not
    // be kept across a change.
    for (Segment &each : *group->segmentList) {
        if (sameText(each.segment, segment))
            return &each;
    }
    return nullptr;
}

Result<void> PlaceService::addNetworkSegment(const Place &place, const QString &segment,
                                             const std::optional<QString> &desc)
{
    // A place without an id stands for the current one, whose id and name are then used for the
    // group.
    const bool current = place.id.value_or(QString()).isEmpty();
    const QString placeId = current ? currentPlaceId() : *place.id;
    // The group is built on a copy, so the settings stay untouched until the change below puts it
    // in, and a failed save can roll it back completely. A place without a group gets a new one.
    NetworkSegment group;
    if (const NetworkSegment *existing = m_settingModel.networkSegmentMap->find(placeId)) {
        group = *existing;
    } else {
        group.placeId = placeId;
        group.placeName = current ? currentPlaceName() : place.placeName;
    }
    if (!group.segmentList)
        group.segmentList.emplace();
    // A new segment starts enabled.
    group.segmentList->append(Segment{true, segment, desc});
    return _changeSettings([&] {
        m_settingModel.networkSegmentMap->insert(placeId, std::move(group));
        return saveSettingConfig();
    });
}

// Removes the first entry with this exact text and, unless an equal one remains, its scanned
// addresses. True means something was deleted, false that the place or segment was not found; an
// error means a store refused and the entry is still listed.
Result<bool> PlaceService::delNetworkSegment(const QString &placeId, const QString &segment)
{
    NetworkSegment *group = _group(placeId);
    if (!group || !group->segmentList)
        return Result<bool>::ok(false);
    qsizetype index = -1;
    for (qsizetype i = 0; i < group->segmentList->size() && index < 0; ++i) {
        if (sameText(group->segmentList->at(i).segment, segment))
            index = i;
    }
    if (index < 0)
        return Result<bool>::ok(false);

    // The addresses are stored under the trimmed text; an equal segment still listed keeps them.
    const QString stored = segment.trimmed();
    // Entries that differ only in outer spaces share their addresses. With "A" and "A " listed,
    // deleting "A" finds index 0; index 1 trims to "A" as well, so the addresses stay. Deleting
    // the last of them removes the addresses too.
    bool equalRemains = false;
    for (qsizetype i = 0; i < group->segmentList->size(); ++i) {
        if (i != index && group->segmentList->at(i).segment.value_or(QString()).trimmed() == stored)
            equalRemains = true;
    }
    // Copied before the removal, so the entry can return to the same index with its enabled state
    // and description if the addresses cannot be deleted.
    const Segment removed = group->segmentList->at(index);

    // The entry goes first, so a store that refuses it leaves the addresses too. Found again
    // inside the change: the snapshot shares the lists until they are written.
    const Result<void> saved = _changeSettings([&] {
        _group(placeId)->segmentList->removeAt(index);
        return saveSettingConfig();
    });
    if (!saved)
        return Result<bool>::fail(saved.error());
    logger.i(QStringLiteral(u"指定删除网段 ") + segment);
    if (!equalRemains) {
        const Result<qint64> deleted = m_ipDao.delScanIp(_resolvePlaceId(placeId), stored);
        if (!deleted) {
            logger.i(QStringLiteral(u"[delNetworkSegment] 删除网段出现异常 - ") + deleted.error());
            // The entry comes back to its addresses.
            _stored(_changeSettings([&] {
                _group(placeId)->segmentList->insert(index, removed);
                return saveSettingConfig();
            }));
            return Result<bool>::fail(deleted.error());
        }
    }
    return Result<bool>::ok(true);
}

Result<void> PlaceService::enableSegment(const QString &placeId, const QString &segment, bool enable)
{
    // Checked before the change, so an unknown segment causes no save and no changed(), and the
    // look-up inside can be dereferenced.
    if (!_firstSegment(placeId, segment))
        return Result<void>::ok();
    // Found again inside the change: the snapshot shares the lists until they are written.
    return _changeSettings([&] {
        _firstSegment(placeId, segment)->enable = enable;
        return saveSettingConfig();
    });
}

bool PlaceService::isPasswordUnreadable(const QString &poolId) const
{
    return m_sealedPasswords.contains(poolId);
}

QList<PoolModel> PlaceService::poolsWithUnreadablePassword() const
{
    QList<PoolModel> pools;
    for (const PoolModel &pool : m_poolList) {
        if (isPasswordUnreadable(pool.id.value_or(QString())))
            pools.append(pool);
    }
    return pools;
}

// Tries the set-aside passwords once more, for example after a missing key file has come back.
// Returns whether at least one could be read. Nothing is written: the stored form is still valid,
// and only memory and the listeners need the news.
bool PlaceService::readPasswordsAgain()
{
    bool read = false;
    for (PoolModel &pool : m_poolList) {
        const auto sealed = m_sealedPasswords.constFind(pool.id.value_or(QString()));
        if (sealed == m_sealedPasswords.constEnd())
            continue;
        const Result<QString> plain = SecretProtector::unprotect(*sealed);
        // Still unreadable: the sealed form stays, so a later call can try again and a save in
        // between writes it back as it was.
        if (!plain)
            continue;
        logger.i(QStringLiteral(u"矿池密码已可解密, id: [") + pool.id.value_or(QString()) + u']');
        pool.password = plain.value();
        m_sealedPasswords.erase(sealed);
        read = true;
    }
    if (read)
        emit changed();
    return read;
}

// Writes the whole preset list with protected passwords. The cache is written once, after the
// loop, so a password that cannot be protected leaves the stored list as it was.
Result<void> PlaceService::_storePools()
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const PoolModel &pool : m_poolList) {
        nlohmann::ordered_json entry = pool.toJson();
        const auto sealed = m_sealedPasswords.constFind(pool.id.value_or(QString()));
        // The sealed form is looked at first and wins over pool.password, so a preset whose
        // password could not be read is stored with its old one. It is already protected and must
        // not go through protect() again.
        if (sealed != m_sealedPasswords.constEnd()) {
            entry["password"] = sealed->toStdString();
        } else if (pool.password) {
            const Result<QString> protectedPassword = SecretProtector::protect(*pool.password);
            if (!protectedPassword) {
                logger.i(QStringLiteral(u"[savePool] 矿池密码无法加密, 未保存 - ") + protectedPassword.error());
                return Result<void>::fail(protectedPassword.error());
            }
            entry["password"] = protectedPassword.value().toStdString();
        }
        json.push_back(std::move(entry));
    }
    return m_cache.setString(PrefKeys::poolSettingKey, JsonMembers::dump(json));
}

// The counterpart of _changeSettings() for pool presets. List and sealed passwords are saved and
// restored as a pair: a preset with an unreadable password has it only in m_sealedPasswords, so
// putting back the list alone could lose it.
Result<void> PlaceService::_changePools(const std::function<void()> &change)
{
    const QList<PoolModel> poolsBefore = m_poolList;
    const QHash<QString, QString> sealedBefore = m_sealedPasswords;
    change();
    Result<void> stored = _storePools();
    if (!stored) {
        // What the panels show stays what is stored.
        m_poolList = poolsBefore;
        m_sealedPasswords = sealedBefore;
    }
    emit changed();
    return stored;
}

Result<void> PlaceService::addPool(const PoolModel &pool)
{
    return _changePools([&] { m_poolList.append(pool); });
}

// Replaces the first preset with the same id. When the password field is left empty and the old
// one was unreadable, its sealed entry stays, and _storePools() writes that instead of the empty
// text. An id that is not listed changes no preset, but the list is stored all the same.
Result<void> PlaceService::editPool(const PoolModel &pool)
{
    return _changePools([&] {
        for (PoolModel &each : m_poolList) {
            if (each.id == pool.id) {
                each = pool;
                break;
            }
        }
        // A password typed anew replaces the one that could not be read; none typed keeps it.
        if (pool.password && !pool.password->isEmpty())
            m_sealedPasswords.remove(pool.id.value_or(QString()));
    });
}

Result<void> PlaceService::delPool(const PoolModel &pool)
{
    return _changePools([&] {
        m_poolList.removeIf([&pool](const PoolModel &each) { return each.id == pool.id; });
        // Left behind, the sealed password would be written for a later preset with the same id in
        // place of its own.
        m_sealedPasswords.remove(pool.id.value_or(QString()));
    });
}

// copyId should be an id not yet in use: delPool() removes every preset with the id it is given,
// and editPool() reaches only the first.
Result<void> PlaceService::copyPool(const QString &poolId, const QString &copyId)
{
    const auto original = std::find_if(m_poolList.cbegin(), m_poolList.cend(),
                                       [&poolId](const PoolModel &pool) { return sameText(pool.id, poolId); });
    if (original == m_poolList.cend())
        return Result<void>::fail(QStringLiteral("no pool preset with the id ") + poolId);
    // Copied by value before the change, because appending to m_poolList can invalidate the
    // iterator.
    PoolModel copy = *original;
    copy.id = copyId;
    return _changePools([&] {
        // The in-memory preset lacks a password that could not be read; its stored form goes along.
        if (isPasswordUnreadable(poolId))
            m_sealedPasswords.insert(copyId, m_sealedPasswords.value(poolId));
        m_poolList.append(copy);
    });
}

// Logs a failed write and tells whether it succeeded. Where the result is dropped, as in
// initSetting(), this log line is the only trace of the failure.
bool PlaceService::_stored(const Result<void> &written)
{
    if (!written)
        logger.i(QStringLiteral(u"[PlaceService] 设置保存失败 - ") + written.error());
    return written.isOk();
}

Result<void> PlaceService::_storeTriggers()
{
    return m_cache.setString(PrefKeys::triggerSettingKey, RecordListJson<TriggerModel>::write(m_triggerList));
}

Result<void> PlaceService::addTrigger(const TriggerModel &trigger)
{
    return _changeSettings([&] {
        m_triggerList.append(trigger);
        return _storeTriggers();
    });
}

Result<void> PlaceService::delTrigger(const TriggerModel &trigger)
{
    return _changeSettings([&] {
        m_triggerList.removeIf([&trigger](const TriggerModel &each) { return each.id == trigger.id; });
        return _storeTriggers();
    });
}

Result<void> PlaceService::enableTrigger(const QString &id, bool enable)
{
    return _changeSettings([&] {
        for (TriggerModel &trigger : m_triggerList) {
            // There is no early exit: all triggers with this id are switched, and the list is
            // stored even when none matches.
            if (sameText(trigger.id, id))
                trigger.enable = enable;
        }
        return _storeTriggers();
    });
}

// The scan settings below are read as stored: a failed write leaves the panels showing the
// stored value.
Result<void> PlaceService::updateScanLoop(bool enable)
{
    Result<void> stored = m_prefs.setScanLoop(enable);
    _stored(stored);
    emit changed();
    return stored;
}

Result<void> PlaceService::changeAutoScan(int minutes)
{
    Result<void> stored = m_prefs.setAutoScanInterval(minutes);
    _stored(stored);
    emit changed();
    return stored;
}

Result<void> PlaceService::changeAutoScanThreadCount(int count)
{
    Result<void> stored = m_prefs.setThreadCount(count);
    if (_stored(stored)) {
        // The shared count follows only a stored value, so it never runs ahead of what the
        // preferences hold.
        s_defaultThreadCount.store(count);
        logger.i(QStringLiteral(u"默认扫描线程数修改为:") + QString::number(count));
    }
    emit changed();
    return stored;
}

Result<void> PlaceService::changeThreadDelay(double seconds)
{
    Result<void> stored = m_prefs.setThreadDelay(seconds);
    if (_stored(stored))
        logger.i(QStringLiteral(u"默认扫描线程延迟数修改为:") + DecimalText::withFraction(seconds));
    // Emitted after a failed write too, so a panel that already shows the new delay goes back to
    // the stored one.
    emit changed();
    return stored;
}
