#include "core/service/PlaceService.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/HiConstant.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/ScanIpDao.h"
#include "core/log/Logger.h"
#include "core/model/JsonMembers.h"
#include "core/model/RecordListJson.h"
#include "core/security/SecretProtector.h"
#include "core/service/OperatorAlerts.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/DecimalText.h"

namespace {

QString backupKeyOf(const QString &key)
{
    return key + QStringLiteral("_backup");
}

bool sameText(const std::optional<QString> &field, const QString &text)
{
    return field && *field == text;
}

// The pool list as it is logged: every preset without its password.
QString poolsForLog(const QList<PoolModel> &pools)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const PoolModel &pool : pools) {
        nlohmann::ordered_json entry = pool.toJson();
        entry.erase("password");
        json.push_back(std::move(entry));
    }
    return JsonMembers::dump(json);
}

} // namespace

std::atomic<int> PlaceService::s_defaultThreadCount{PrefKeys::threadCountIntervalDefault};

std::unique_ptr<PlaceService> PlaceService::init(ScanIpDao &ipDao)
{
    auto service = std::make_unique<PlaceService>(HiCache::getInstance(), HiConstant::settingDocument(), ipDao);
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
    , m_document(document)
    , m_settingModel(document.model())
    , m_ipDao(ipDao)
{
}

const QList<int> &PlaceService::autoScanList()
{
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
    static const QList<double> options{0.2, 0.5, 1.0, 2.0, 3.0, 5.0};
    return options;
}

template<typename T>
QList<T> PlaceService::_loadList(const QString &key, const QString &logPrefix)
{
    const QString text = m_cache.get<QString>(key).value_or(QString());
    Result<QList<T>> list = RecordListJson<T>::read(text);
    if (!list) {
        // Start-up never fails on it: the text is kept aside and the list starts empty.
        logger.i(QStringLiteral(u"[initSetting] 读取") + key + QStringLiteral(u"出现异常 - ") + list.error()
                 + QStringLiteral(u", 已备份到 ") + backupKeyOf(key));
        m_cache.setString(backupKeyOf(key), text);
        m_cache.remove(key);
        return {};
    }
    if (!text.isEmpty())
        logger.i(logPrefix + RecordListJson<T>::write(list.value()));
    return std::move(list).value();
}

void PlaceService::_loadPools()
{
    const QString text = m_cache.get<QString>(PrefKeys::poolSettingKey).value_or(QString());
    Result<QList<PoolModel>> list = RecordListJson<PoolModel>::read(text);
    if (!list) {
        logger.i(QStringLiteral(u"[initSetting] 读取") + PrefKeys::poolSettingKey + QStringLiteral(u"出现异常 - ")
                 + list.error() + QStringLiteral(u", 已备份到 ") + backupKeyOf(PrefKeys::poolSettingKey));
        m_cache.setString(backupKeyOf(PrefKeys::poolSettingKey), text);
        m_cache.remove(PrefKeys::poolSettingKey);
        return;
    }
    m_poolList = std::move(list).value();
    for (PoolModel &pool : m_poolList) {
        if (!pool.password)
            continue;
        const Result<QString> plain = SecretProtector::unprotect(*pool.password);
        if (plain) {
            pool.password = plain.value();
        } else {
            logger.i(QStringLiteral(u"[initSetting] 矿池密码无法解密, id: [") + pool.id.value_or(QString())
                     + QStringLiteral("] ") + plain.error());
            // Kept as stored, so a later save writes it back unchanged.
            m_sealedPasswords.insert(pool.id.value_or(QString()), *pool.password);
            pool.password.reset();
            OperatorAlerts::instance().raiseOnce(QStringLiteral("secret key"),
                                                 QStringLiteral(u"已保存的密码无法解密, 请恢复密钥文件: ") + plain.error());
        }
    }
    if (!text.isEmpty())
        logger.i(QStringLiteral(u"矿池配置数据: ") + poolsForLog(m_poolList));
}

void PlaceService::initSetting()
{
    m_enableScanLoop = m_cache.get<bool>(PrefKeys::enableLoopKey).value_or(PrefKeys::enableLoopDefault);

    _loadPools();
    m_triggerList = _loadList<TriggerModel>(PrefKeys::triggerSettingKey, QStringLiteral(u"触发器配置数据: "));
    _scheduleList = _loadList<ScheduleModel>(PrefKeys::scheduleSettingKey, QStringLiteral(u"调度器配置数据: "));

    if (const std::optional<int> minutes = m_cache.get<int>(PrefKeys::autoScanIntervalKey)) {
        m_autoScanSelectedValue = *minutes;
    } else {
        m_autoScanSelectedValue = autoScanList().first();
        m_cache.setInt(PrefKeys::autoScanIntervalKey, m_autoScanSelectedValue);
    }

    if (const std::optional<int> count = m_cache.get<int>(PrefKeys::threadCountIntervalKey)) {
        m_threadCountSelectedValue = *count;
    } else {
        m_threadCountSelectedValue = s_defaultThreadCount.load();
        m_cache.setInt(PrefKeys::threadCountIntervalKey, m_threadCountSelectedValue);
    }
    s_defaultThreadCount.store(m_threadCountSelectedValue);
    logger.i(QStringLiteral(u"初始化线程个数:") + QString::number(m_threadCountSelectedValue));

    const std::optional<QString> delayText = m_cache.get<QString>(PrefKeys::threadDelayIntervalKey);
    const std::optional<double> delay = delayText ? DecimalText::read(*delayText) : std::nullopt;
    if (delay && *delay >= 0) {
        m_threadDelay = *delay;
    } else {
        if (delayText)
            logger.i(QStringLiteral(u"[initSetting] 线程延迟无法读取: ") + *delayText);
        m_cache.setString(PrefKeys::threadDelayIntervalKey, DecimalText::withFraction(m_threadDelay));
    }
    logger.i(QStringLiteral(u"初始化线程延迟:") + DecimalText::withFraction(m_threadDelay));

    if (!_scheduleList.isEmpty()) {
        logger.i(QStringLiteral(u"[PlaceService] - scheduleList 不为空"));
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
    const NetworkSegment *group = networkSegmentMap().find(_resolvePlaceId(placeId));
    return group && group->segmentList ? *group->segmentList : QList<Segment>{};
}

QList<TriggerModel> PlaceService::getTriggerListByPlaceId(const QString &placeId) const
{
    QList<TriggerModel> triggers;
    for (const TriggerModel &trigger : m_triggerList) {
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
    QList<TriggerModel> triggers;
    for (const TriggerModel &trigger : currPlaceTriggerList()) {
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

void PlaceService::saveSettingConfig()
{
    // The whole shared document, with the usage mode the compact settings chose.
    m_document.save();
}

void PlaceService::doAddPlace(const Place &place)
{
    m_settingModel.placeList->append(place);
    saveSettingConfig();
    emit changed();
}

void PlaceService::changeCurrentPlace(const QString &placeId)
{
    for (const Place &place : placeList()) {
        if (sameText(place.id, placeId)) {
            m_settingModel.currentPlace = place;
            logger.i(QStringLiteral("placeId = ") + placeId + QStringLiteral("  place = ") + place.toString());
            saveSettingConfig();
            emit changed();
            return;
        }
    }
}

Result<bool> PlaceService::doDelPlace(const Place &place)
{
    const QString placeId = place.id.value_or(QString());
    // The only step that can fail runs first, so a failure leaves the farm whole.
    const Result<qint64> deleted = m_ipDao.delScanIp(placeId);
    if (!deleted) {
        logger.i(QStringLiteral(u"[doDelPlace] 删除场地出现异常 - ") + deleted.error());
        return Result<bool>::fail(deleted.error());
    }

    if (m_settingModel.currentPlace && sameText(m_settingModel.currentPlace->id, placeId)) {
        logger.i(QStringLiteral(u"删除了已选择的场地, 将现有场置空"));
        m_settingModel.currentPlace.reset();
    }
    m_settingModel.placeList->removeIf([&placeId](const Place &each) { return sameText(each.id, placeId); });
    m_settingModel.networkSegmentMap->remove(placeId);
    m_triggerList.removeIf([&placeId](const TriggerModel &each) { return sameText(each.placeId, placeId); });
    _storeTriggers();
    // A schedule of a deleted farm would act on records that no longer belong to any farm.
    QStringList scheduleIds;
    for (const ScheduleModel &schedule : std::as_const(_scheduleList)) {
        if (sameText(schedule.placeId, placeId))
            scheduleIds.append(schedule.id.value_or(QString()));
    }
    if (_scheduleList.removeIf([&placeId](const ScheduleModel &each) { return sameText(each.placeId, placeId); }) > 0)
        _storeSchedules();
    for (const QString &id : std::as_const(scheduleIds))
        _closeScheduleJob(id);
    saveSettingConfig();
    emit changed();
    return Result<bool>::ok(true);
}

QString PlaceService::_resolvePlaceId(const QString &placeId) const
{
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
    for (Segment &each : *group->segmentList) {
        if (sameText(each.segment, segment))
            return &each;
    }
    return nullptr;
}

void PlaceService::addNetworkSegment(const Place &place, const QString &segment, const std::optional<QString> &desc)
{
    const bool current = place.id.value_or(QString()).isEmpty();
    const QString placeId = current ? currentPlaceId() : *place.id;
    NetworkSegment group;
    if (const NetworkSegment *existing = m_settingModel.networkSegmentMap->find(placeId)) {
        group = *existing;
    } else {
        group.placeId = placeId;
        group.placeName = current ? currentPlaceName() : place.placeName;
    }
    if (!group.segmentList)
        group.segmentList.emplace();
    group.segmentList->append(Segment{true, segment, desc});
    m_settingModel.networkSegmentMap->insert(placeId, std::move(group));
    saveSettingConfig();
    emit changed();
}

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
    bool equalRemains = false;
    for (qsizetype i = 0; i < group->segmentList->size(); ++i) {
        if (i != index && group->segmentList->at(i).segment.value_or(QString()).trimmed() == stored)
            equalRemains = true;
    }
    if (!equalRemains) {
        const Result<qint64> deleted = m_ipDao.delScanIp(_resolvePlaceId(placeId), stored);
        if (!deleted) {
            logger.i(QStringLiteral(u"[delNetworkSegment] 删除网段出现异常 - ") + deleted.error());
            return Result<bool>::fail(deleted.error());
        }
    }

    group->segmentList->removeAt(index);
    saveSettingConfig();
    logger.i(QStringLiteral(u"指定删除网段 ") + segment);
    emit changed();
    return Result<bool>::ok(true);
}

void PlaceService::enableSegment(const QString &placeId, const QString &segment, bool enable)
{
    Segment *found = _firstSegment(placeId, segment);
    if (!found)
        return;
    found->enable = enable;
    saveSettingConfig();
    emit changed();
}

Result<bool> PlaceService::_storePools()
{
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const PoolModel &pool : m_poolList) {
        nlohmann::ordered_json entry = pool.toJson();
        const auto sealed = m_sealedPasswords.constFind(pool.id.value_or(QString()));
        if (sealed != m_sealedPasswords.constEnd()) {
            entry["password"] = sealed->toStdString();
        } else if (pool.password) {
            const Result<QString> protectedPassword = SecretProtector::protect(*pool.password);
            if (!protectedPassword) {
                logger.i(QStringLiteral(u"[savePool] 矿池密码无法加密, 未保存 - ") + protectedPassword.error());
                return Result<bool>::fail(protectedPassword.error());
            }
            entry["password"] = protectedPassword.value().toStdString();
        }
        json.push_back(std::move(entry));
    }
    return m_cache.setString(PrefKeys::poolSettingKey, JsonMembers::dump(json));
}

Result<bool> PlaceService::_changePools(const std::function<void()> &change)
{
    const QList<PoolModel> poolsBefore = m_poolList;
    const QHash<QString, QString> sealedBefore = m_sealedPasswords;
    change();
    Result<bool> stored = _storePools();
    if (!stored) {
        // What the panels show stays what is stored.
        m_poolList = poolsBefore;
        m_sealedPasswords = sealedBefore;
    }
    emit changed();
    return stored;
}

Result<bool> PlaceService::addPool(const PoolModel &pool)
{
    return _changePools([&] { m_poolList.append(pool); });
}

Result<bool> PlaceService::editPool(const PoolModel &pool)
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

Result<bool> PlaceService::delPool(const PoolModel &pool)
{
    return _changePools([&] {
        m_poolList.removeIf([&pool](const PoolModel &each) { return each.id == pool.id; });
        m_sealedPasswords.remove(pool.id.value_or(QString()));
    });
}

void PlaceService::_storeTriggers()
{
    m_cache.setString(PrefKeys::triggerSettingKey, RecordListJson<TriggerModel>::write(m_triggerList));
}

void PlaceService::addTrigger(const TriggerModel &trigger)
{
    m_triggerList.append(trigger);
    _storeTriggers();
    emit changed();
}

void PlaceService::delTrigger(const TriggerModel &trigger)
{
    m_triggerList.removeIf([&trigger](const TriggerModel &each) { return each.id == trigger.id; });
    _storeTriggers();
    emit changed();
}

void PlaceService::enableTrigger(const QString &id, bool enable)
{
    for (TriggerModel &trigger : m_triggerList) {
        if (sameText(trigger.id, id))
            trigger.enable = enable;
    }
    _storeTriggers();
    emit changed();
}

void PlaceService::updateScanLoop(bool enable)
{
    m_cache.setBool(PrefKeys::enableLoopKey, enable);
    m_enableScanLoop = enable;
    emit changed();
}

void PlaceService::changeAutoScan(int minutes)
{
    m_autoScanSelectedValue = minutes;
    m_cache.setInt(PrefKeys::autoScanIntervalKey, minutes);
    emit changed();
}

void PlaceService::changeAutoScanThreadCount(int count)
{
    m_threadCountSelectedValue = count;
    s_defaultThreadCount.store(count);
    logger.i(QStringLiteral(u"默认扫描线程数修改为:") + QString::number(count));
    m_cache.setInt(PrefKeys::threadCountIntervalKey, count);
    emit changed();
}

void PlaceService::changeThreadDelay(double seconds)
{
    m_threadDelay = seconds;
    const QString text = DecimalText::withFraction(seconds);
    logger.i(QStringLiteral(u"默认扫描线程延迟数修改为:") + text);
    m_cache.setString(PrefKeys::threadDelayIntervalKey, text);
    emit changed();
}
