#include "PcSettingController.h"

#include "PcSettingView.h"
#include "SegmentRangeCheck.h"

#include <QDir>
#include <QLocale>
#include <QTimer>
#include <QUuid>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/HiConstant.h"
#include "core/db/LoginCredentialsDao.h"
#include "core/db/ScanIpDao.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/FieldText.h"
#include "core/util/HiUtils.h"
#include "fleet/PcHomeController.h"
#include "miner/ip/ParseIpUtils.h"

namespace {

const QString requiredKey = QStringLiteral(u"该字段为必填项");

PcHomeController *homeController()
{
    return ServiceRegistry::instance().find<PcHomeController>();
}

QString themeName(ConfigService::ThemeMode mode)
{
    switch (mode) {
    case ConfigService::ThemeMode::Light:
        return QStringLiteral("Light");
    case ConfigService::ThemeMode::Dark:
        return QStringLiteral("Dark");
    case ConfigService::ThemeMode::System:
        break;
    }
    return QStringLiteral("System");
}

} // namespace

PcSettingController::PcSettingController(QObject *parent)
    : QObject(parent)
    , m_categoryList({
          {0, QStringLiteral(u"基础设置")},
          {1, QStringLiteral(u"场地设置")},
          {2, QStringLiteral(u"扫描IP设置")},
          {3, QStringLiteral(u"矿池设置")},
          {4, QStringLiteral(u"预警设置")},
          {5, QStringLiteral(u"调度设置")},
          {6, QStringLiteral(u"登陆设置")},
      })
    , m_themeList({QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")})
    , m_tempUnitList({{1, QStringLiteral(u" °C ")}, {2, QStringLiteral(u" °F ")}})
{
}

PcSettingController::~PcSettingController() = default;

PcSettingController *PcSettingController::findOrRegister(bool *registeredHere)
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (auto *existing = registry.find<PcSettingController>()) {
        if (registeredHere)
            *registeredHere = false;
        return existing;
    }
    auto *controller = registry.put(std::make_unique<PcSettingController>());
    controller->onInit();
    QTimer::singleShot(0, controller, &PcSettingController::onReady);
    if (registeredHere)
        *registeredHere = true;
    return controller;
}

void PcSettingController::setView(PcSettingView *view)
{
    m_view = view;
}

void PcSettingController::onInit()
{
    HiCache &cache = HiCache::getInstance();
    if (const auto saved = cache.get<QString>(ConfigService::themeModeKey)) {
        if (const auto mode = ConfigService::parseThemeMode(*saved))
            m_selectedTheme = themeName(*mode);
    }
    if (const auto language = cache.get<QString>(PrefKeys::i18nKey); language && !language->isEmpty())
        m_selectedLanguage = *language;
    if (const auto unit = cache.get<int>(PrefKeys::tempUnitKey)) {
        m_selectedTempUnit = *unit;
    } else {
        cache.setInt(PrefKeys::tempUnitKey, PrefKeys::tempUnitDefault);
        m_selectedTempUnit = PrefKeys::tempUnitDefault;
    }
}

void PcSettingController::onReady()
{
    // The start announces every panel at once.
    _readLoginCredentials();
    _initData();
}

void PcSettingController::onClose()
{
    m_view = nullptr;
}

void PcSettingController::_initData()
{
    update({QStringLiteral("pc_setting"), QStringLiteral("left_nav"), QStringLiteral("basic_setting"),
            QStringLiteral("place_setting"), QStringLiteral("scan_ip_setting"),
            QStringLiteral("warning_setting"), QStringLiteral("login_credentials_setting")});
}

void PcSettingController::update(const QStringList &ids)
{
    emit updated(ids);
}

void PcSettingController::onCategoryTap(int index)
{
    if (index < 0 || index >= m_categoryList.size())
        return;
    m_selectedCategoryIndex = index;
    _clearTempPlace();
    update({QStringLiteral("left_nav"), QStringLiteral("scan_ip_setting"), QStringLiteral("warning_setting"),
            QStringLiteral("schedule_setting")});
}

void PcSettingController::_clearTempPlace()
{
    m_tempSegmentList.reset();
    m_tempTriggerList.reset();
    m_tempScheduleList.reset();
    m_tempPlaceId.clear();
}

PlaceService *PcSettingController::placeService() const
{
    return ServiceRegistry::instance().find<PlaceService>();
}

ScanIpDao *PcSettingController::scanIpDao() const
{
    DbService *db = ServiceRegistry::instance().find<DbService>();
    return db ? &db->ipDao() : nullptr;
}

LoginCredentialsDao *PcSettingController::loginCredentialsDao() const
{
    DbService *db = ServiceRegistry::instance().find<DbService>();
    return db ? &db->loginCredentialsDao() : nullptr;
}

void PcSettingController::switchTmpPlace(const QString &placeId)
{
    logger.i(QStringLiteral(u"场地临时切换 tempPlaceId = ") + placeId);
    PlaceService *places = placeService();
    if (!places)
        return;
    m_tempSegmentList = places->getSegmentListByPlaceId(placeId);
    m_tempPlaceId = placeId;
    m_tempTriggerList = places->getTriggerListByPlaceId(placeId);
    m_tempScheduleList = places->getScheduleListByPlaceId(placeId);
    update({QStringLiteral("scan_ip_setting"), QStringLiteral("warning_setting"),
            QStringLiteral("schedule_setting")});
}

std::optional<Place> PcSettingController::shownPlace() const
{
    PlaceService *places = placeService();
    if (!places)
        return std::nullopt;
    if (m_tempPlaceId.isEmpty())
        return places->currentPlace();
    for (const Place &place : places->placeList()) {
        if (place.id == m_tempPlaceId)
            return place;
    }
    return std::nullopt;
}

// --- Farms ---

QList<Place> PcSettingController::placeList() const
{
    PlaceService *places = placeService();
    return places ? places->placeList() : QList<Place>();
}

QString PcSettingController::currentPlaceId() const
{
    PlaceService *places = placeService();
    return places ? places->currentPlaceId() : QString();
}

QString PcSettingController::validatePlaceName(const QString &name) const
{
    return name.isEmpty() ? requiredKey : QString();
}

bool PcSettingController::addPlace()
{
    if (!validatePlaceName(m_placeNameController.text()).isEmpty())
        return false;
    PlaceService *places = placeService();
    if (m_view)
        m_view->showLoading();
    if (places) {
        Place place;
        place.id = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
        place.placeName = m_placeNameController.text();
        place.placeDesc = m_placeDescController.text();
        places->doAddPlace(place);
        logger.i(QStringLiteral(u"addPlace 添加场地参数  ") + place.toString());
        update({QStringLiteral("place_setting"), QStringLiteral("scan_ip_setting")});
        resetPlaceSheetPage();
        if (m_view)
            m_view->showSuccess(500);
    } else {
        logger.i(QStringLiteral(u"addPlace 添加场地出现异常 - ") + QStringLiteral("no farm service"));
    }
    if (m_view)
        m_view->dismissLoading(0);
    return places != nullptr;
}

void PcSettingController::resetPlaceSheetPage()
{
    logger.i(QStringLiteral(u"重置Place Sheet页"));
    if (m_view)
        m_view->closeSheet();
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        logger.i(QStringLiteral(u"resetPlaceSheetPage - 重置 输入框 控制器内容"));
        m_placeNameController.clear();
        m_placeDescController.clear();
    });
}

void PcSettingController::changeCurrentPlace(const QString &placeId)
{
    PlaceService *places = placeService();
    if (!places)
        return;
    places->changeCurrentPlace(placeId);
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
    update({QStringLiteral("place_setting"), QStringLiteral("scan_ip_setting")});
}

void PcSettingController::delPlace(const Place &place)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"删除场地后,对应的扫描网段也将会被删除"), [self, place](bool ok) {
        if (!self)
            return;
        if (ok) {
            if (self->m_view)
                self->m_view->showLoading();
            self->_doDeletePlace(place);
        }
        if (self->m_view)
            self->m_view->dismissLoading(2000);
        self->update({QStringLiteral("place_setting"), QStringLiteral("scan_ip_setting")});
    });
}

void PcSettingController::_doDeletePlace(const Place &place)
{
    PlaceService *places = placeService();
    if (!places) {
        logger.i(QStringLiteral("delPlace: no farm service"));
        return;
    }
    const Result<bool> deleted = places->doDelPlace(place);
    if (!deleted) {
        logger.i(deleted.error());
        return;
    }
    if (m_view)
        m_view->showSuccess(0);
    update({QStringLiteral("place_setting"), QStringLiteral("scan_ip_setting")});
}

// --- IP segments ---

QString PcSettingController::validateSegment(const QString &segment)
{
    if (segment.isEmpty())
        return requiredKey;
    if (const auto error = HiUtils::validatorSegment(segment))
        return *error;
    // A reversed range would be stored with no address (or fail half-way through the add).
    if (SegmentRangeCheck::hasReversedRange(segment))
        return HiUtils::segmentErrorKey;
    return {};
}

QList<Segment> PcSettingController::shownSegmentList() const
{
    if (m_tempSegmentList)
        return *m_tempSegmentList;
    PlaceService *places = placeService();
    return places ? places->segmentList() : QList<Segment>();
}

QString PcSettingController::_receivingPlaceId() const
{
    if (!m_tempPlaceId.isEmpty())
        return m_tempPlaceId;
    PlaceService *places = placeService();
    return places ? places->currentPlaceId() : QString();
}

bool PcSettingController::doAddSegment()
{
    PlaceService *places = placeService();
    const QString placeId = _receivingPlaceId();
    if (!places || placeId.isEmpty()) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }
    if (!validateSegment(m_segmentController.text()).isEmpty())
        return false;

    std::optional<Place> farm;
    for (const Place &place : places->placeList()) {
        if (place.id == placeId) {
            farm = place;
            break;
        }
    }
    if (!farm) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }

    if (m_view)
        m_view->showLoading();
    const QString segment = m_segmentController.text().trimmed();
    const QString desc = m_segmentDescController.text().trimmed();

    // The addresses are expanded and stored before the entry, so a failure leaves the
    // farm's list as it was.
    bool saved = false;
    const auto fail = [this](const QString &error) {
        logger.i(QStringLiteral(u"doAddSegment 执行新增网段出现异常: ") + error);
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), QStringLiteral(u"网段未保存: ") + error);
    };
    const Result<QList<ScanIpModel>> addresses = ParseIpUtils::parseIpSegment(segment, placeId);
    ScanIpDao *dao = scanIpDao();
    if (!addresses) {
        fail(addresses.error());
    } else if (!dao) {
        fail(QStringLiteral("no address store"));
    } else if (const Result<bool> stored = dao->saveBatchScanIp(addresses.value()); !stored) {
        fail(stored.error());
        _restoreSegmentAddresses(placeId, segment);
    } else {
        addNetworkSegment(*farm, segment, desc);
        logger.i(QStringLiteral(u"新增的网段保存完毕: ") + segment + QLatin1Char(' ') + desc + QLatin1Char(' '));
        if (m_view)
            m_view->showSuccess(0);
        update({QStringLiteral("scan_ip_setting")});
        resetScanIpSheetPage();
        saved = true;
    }
    if (m_view)
        m_view->dismissLoading(2000);
    return saved;
}

void PcSettingController::_restoreSegmentAddresses(const QString &placeId, const QString &segment)
{
    ScanIpDao *dao = scanIpDao();
    PlaceService *places = placeService();
    if (!dao || !places)
        return;
    // Whatever part of the addresses is stored goes first, so they are never stored twice
    // or half.
    if (const auto removed = dao->delScanIp(placeId, segment); !removed) {
        logger.i(QStringLiteral("restoring the addresses of %1 failed: %2").arg(segment, removed.error()));
        return;
    }
    bool remains = false;
    for (const Segment &entry : places->getSegmentListByPlaceId(placeId))
        remains = remains || entry.segment == segment;
    if (!remains)
        return;
    const Result<QList<ScanIpModel>> addresses = ParseIpUtils::parseIpSegment(segment, placeId);
    if (!addresses) {
        logger.i(QStringLiteral("restoring the addresses of %1 failed: %2").arg(segment, addresses.error()));
        return;
    }
    if (const auto stored = dao->saveBatchScanIp(addresses.value()); !stored)
        logger.i(QStringLiteral("restoring the addresses of %1 failed: %2").arg(segment, stored.error()));
}

void PcSettingController::resetScanIpSheetPage()
{
    logger.i(QStringLiteral(u"重置网段 Sheet页"));
    if (m_view)
        m_view->closeSheet();
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        logger.i(QStringLiteral(u"重置网段 resetScanIpSheetPage - 重置 输入框 控制器内容"));
        m_segmentController.clear();
        m_segmentDescController.clear();
    });
}

void PcSettingController::addNetworkSegment(const Place &place, const QString &segment, const QString &desc)
{
    PlaceService *places = placeService();
    if (!places)
        return;
    places->addNetworkSegment(place, segment, desc);
    m_tempSegmentList = places->getSegmentListByPlaceId(place.id.value_or(QString()));
    update({QStringLiteral("scan_ip_setting")});
}

void PcSettingController::doDelSegment(const QString &segment)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除网段吗"), [self, segment](bool ok) {
        if (!self || !ok)
            return;
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除网段条目 ") + segment);
        self->_delNetworkSegment(self->m_tempPlaceId, segment);
        if (self->m_view)
            self->m_view->dismissLoading(2000);
    });
}

void PcSettingController::_delNetworkSegment(const QString &placeId, const QString &segment)
{
    PlaceService *places = placeService();
    if (!places)
        return;
    const QString farmId = placeId.isEmpty() ? places->currentPlaceId() : placeId;
    const Result<bool> deleted = places->delNetworkSegment(placeId, segment);
    if (!deleted) {
        logger.i(QStringLiteral(u"doDelSegment - 删除网段出现异常 ") + deleted.error());
    } else if (m_view) {
        m_view->showSuccess(0);
    }
    if (m_tempSegmentList)
        m_tempSegmentList = places->getSegmentListByPlaceId(farmId);
    update({QStringLiteral("scan_ip_setting")});
}

void PcSettingController::enableSegment(const QString &segment, bool enable)
{
    PlaceService *places = placeService();
    if (!places)
        return;
    places->enableSegment(m_tempPlaceId, segment, enable);
    if (m_tempSegmentList)
        m_tempSegmentList = places->getSegmentListByPlaceId(m_tempPlaceId);
    update({QStringLiteral("scan_ip_setting")});
}

// --- Pools ---

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
}

} // namespace

QList<PoolModel> PcSettingController::poolList() const
{
    PlaceService *places = placeService();
    return places ? places->poolList() : QList<PoolModel>();
}

namespace {

// No translation key fits these; the text follows the interface language.
QString inLanguage(const QString &chinese, const QString &english)
{
    return Translator::instance().language().startsWith(QStringLiteral("zh")) ? chinese : english;
}

QString controlMessage()
{
    return inLanguage(QStringLiteral(u"不能包含换行、制表符或其他控制字符"),
                      QStringLiteral("Must not contain line breaks, tabs or other control characters"));
}

} // namespace

QString PcSettingController::validatePoolField(const QString &text)
{
    if (text.isEmpty())
        return requiredKey;
    if (FieldText::hasFieldSeparator(text))
        return inLanguage(QStringLiteral(u"不能包含 \",\" 或 \"|\""), QStringLiteral("Must not contain \",\" or \"|\""));
    if (FieldText::hasControl(text))
        return controlMessage();
    return {};
}

bool PcSettingController::_poolFormValid() const
{
    for (const TextFieldController *field : {&m_poolNameController, &m_poolWorkerController, &m_pool1Controller,
                                             &m_pool2Controller, &m_pool3Controller, &m_poolPasswordController}) {
        if (!validatePoolField(field->text()).isEmpty())
            return false;
    }
    return true;
}

PoolModel PcSettingController::_poolFromFields(const QString &id) const
{
    PoolModel pool;
    pool.id = id;
    pool.name = m_poolNameController.text();
    pool.worker = m_poolWorkerController.text();
    pool.pool1 = m_pool1Controller.text();
    pool.pool2 = m_pool2Controller.text();
    pool.pool3 = m_pool3Controller.text();
    pool.password = m_poolPasswordController.text();
    return pool;
}

void PcSettingController::_cleanTextController()
{
    for (TextFieldController *field : {&m_poolNameController, &m_poolWorkerController, &m_pool1Controller,
                                       &m_pool2Controller, &m_pool3Controller, &m_poolPasswordController})
        field->clear();
}

bool PcSettingController::addPool()
{
    if (!_poolFormValid())
        return false;
    return _storePool(QStringLiteral("addPool"), newId(), &PlaceService::addPool);
}

bool PcSettingController::editPool(const PoolModel &model)
{
    if (!_poolFormValid())
        return false;
    logger.i(QStringLiteral(u"编辑矿池  ") + model.toString());
    return _storePool(QStringLiteral("editPool"), model.id.value_or(QString()), &PlaceService::editPool);
}

bool PcSettingController::_storePool(const QString &operation, const QString &id,
                                     Result<bool> (PlaceService::*store)(const PoolModel &))
{
    if (m_view)
        m_view->showLoading();
    PlaceService *places = placeService();
    const Result<bool> stored = places ? (places->*store)(_poolFromFields(id))
                                       : Result<bool>::fail(QStringLiteral("no farm service"));
    if (stored) {
        _cleanTextController();
        if (m_view)
            m_view->showSuccess(0);
        update({QStringLiteral("pool_setting")});
        if (m_view)
            m_view->closeSheet();
    } else {
        logger.i(operation + QStringLiteral(": ") + stored.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), QStringLiteral(u"矿池未保存: ") + stored.error());
    }
    if (m_view)
        m_view->dismissLoading(0);
    return bool(stored);
}

void PcSettingController::delPool(const PoolModel &model)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除矿池吗"), [self, model](bool ok) {
        if (!self || !ok)
            return;
        logger.i(QStringLiteral(u"删除矿池  ") + model.toString());
        if (self->m_view)
            self->m_view->showLoading();
        PlaceService *places = self->placeService();
        const Result<bool> deleted = places ? places->delPool(model)
                                            : Result<bool>::fail(QStringLiteral("no farm service"));
        if (deleted) {
            if (self->m_view)
                self->m_view->showSuccess(0);
        } else {
            logger.i(QStringLiteral(u"删除矿池出现异常    ") + deleted.error());
            if (self->m_view)
                self->m_view->alert(QStringLiteral(u"错误"), QStringLiteral(u"矿池未删除: ") + deleted.error());
        }
        self->update({QStringLiteral("pool_setting")});
        if (self->m_view)
            self->m_view->dismissLoading(0);
    });
}

// --- Alert triggers ---

namespace {

QString optionLabel(const QList<HiConstant::Option> &table, const QString &key)
{
    for (const HiConstant::Option &option : table) {
        if (option.key == key)
            return option.value;
    }
    return {};
}

} // namespace

QString PcSettingController::_shownPlaceId() const
{
    return m_tempPlaceId.isEmpty() ? currentPlaceId() : m_tempPlaceId;
}

QList<TriggerModel> PcSettingController::shownTriggerList() const
{
    if (m_tempTriggerList)
        return *m_tempTriggerList;
    PlaceService *places = placeService();
    return places ? places->currPlaceTriggerList() : QList<TriggerModel>();
}

QString PcSettingController::getTempUnit()
{
    const auto unit = HiCache::getInstance().get<int>(PrefKeys::tempUnitKey);
    return unit && *unit == PrefKeys::tempUnitFahrenheit ? QStringLiteral(u"°F") : QStringLiteral(u"°C");
}

void PcSettingController::changeTriggerValue(const QString &key)
{
    m_triggerAttribute = key;
    update({QStringLiteral("trigger_sheet_page")});
}

void PcSettingController::changeTriggerConditionValue(const QString &key)
{
    m_triggerCondition = key;
    update({QStringLiteral("trigger_sheet_page")});
}

void PcSettingController::changeTriggerPoolValue(const QString &index)
{
    m_triggerPoolIndex = index;
    update({QStringLiteral("trigger_sheet_page")});
}

std::optional<QString> PcSettingController::_getPoolSettingName(int index) const
{
    const QList<PoolModel> pools = poolList();
    if (index < 0 || index >= pools.size())
        return std::nullopt;
    return pools.at(index).name.value_or(QString());
}

QString PcSettingController::triggerDesc(const TriggerModel &trigger)
{
    const Translator &translator = Translator::instance();
    const QString attribute = trigger.attribute.value_or(QString());
    QString text = translator.translate(optionLabel(HiConstant::triggerAttributeListTxt(), attribute))
                   + QLatin1Char(' ')
                   + translator.translate(
                       optionLabel(HiConstant::triggerConditionListTxt(), trigger.triggerCondition.value_or(QString())))
                   + QLatin1Char(' ');
    const QString value = trigger.triggerValue.value_or(QString());
    if (attribute == QStringLiteral("1"))
        return text + value;
    const QString unit = getTempUnit();
    return text + (unit == QStringLiteral(u"°F") ? HiUtils::celsiusToFahrenheit(value) : value) + QLatin1Char(' ')
           + unit;
}

bool PcSettingController::doAddTrigger()
{
    const QString placeId = _shownPlaceId();
    if (placeId.isEmpty()) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }
    if (!showDropdownInForm() && !validateRequired(m_triggerValueController.text()).isEmpty())
        return false;
    if (m_view)
        m_view->showLoading();
    bool added = false;
    PlaceService *places = placeService();
    std::optional<QString> value;
    if (showDropdownInForm()) {
        bool number = false;
        const int index = m_triggerPoolIndex.toInt(&number);
        if (number)
            value = _getPoolSettingName(index);
    } else {
        value = m_triggerValueController.text();
        if (getTempUnit() == QStringLiteral(u"°F")) {
            const QString typed = *value;
            value = HiUtils::fahrenheitToCelsius(typed);
            logger.i(QStringLiteral(u"[doAddTrigger]华氏度转换摄氏度，原值为:") + typed + QStringLiteral(u",转换后的值为:")
                     + *value);
        }
    }
    if (!places) {
        logger.i(QStringLiteral(u"doAddTrigger 添加触发器出现异常 - ") + QStringLiteral("no farm service"));
    } else if (!value) {
        logger.i(QStringLiteral(u"doAddTrigger 添加触发器出现异常 - ") + QStringLiteral("no pool preset at position ")
                 + m_triggerPoolIndex);
    } else {
        TriggerModel trigger;
        trigger.id = newId();
        trigger.placeId = placeId;
        trigger.attribute = m_triggerAttribute;
        trigger.triggerValue = *value;
        trigger.triggerCondition = m_triggerCondition;
        trigger.enable = true;
        logger.i(QStringLiteral(u"添加触发器: ") + trigger.toString());
        places->addTrigger(trigger);
        m_tempTriggerList = places->getTriggerListByPlaceId(placeId);
        update({QStringLiteral("warning_setting")});
        resetTriggerSheetPage();
        if (m_view)
            m_view->showSuccess(500);
        added = true;
    }
    if (m_view)
        m_view->dismissLoading(2000);
    return added;
}

void PcSettingController::resetTriggerSheetPage()
{
    logger.i(QStringLiteral(u"重置Trigger Sheet页"));
    if (m_view)
        m_view->closeSheet();
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        logger.i(QStringLiteral(u"重置Trigger Sheet页 延迟 - 重置 输入框 控制器内容"));
        m_triggerAttribute = QStringLiteral("1");
        m_triggerCondition = QStringLiteral("1");
        m_triggerValueController.clear();
    });
}

void PcSettingController::doDelTrigger(const TriggerModel &trigger)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除触发器吗"), [self, trigger](bool ok) {
        if (!self || !ok)
            return;
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除触发器条目 ") + trigger.toString());
        if (PlaceService *places = self->placeService()) {
            places->delTrigger(trigger);
            self->m_tempTriggerList = places->getTriggerListByPlaceId(self->_shownPlaceId());
            self->update({QStringLiteral("warning_setting")});
            if (self->m_view)
                self->m_view->showSuccess(0);
        } else {
            logger.i(QStringLiteral(u"doDelTrigger - 删除触发器出现异常 ") + QStringLiteral("no farm service"));
        }
        if (self->m_view)
            self->m_view->dismissLoading(2000);
    });
}

void PcSettingController::doEnableTrigger(const TriggerModel &trigger, bool value)
{
    if (!trigger.id)
        return;
    logger.i(QStringLiteral(u"点击了是否启用触发器的开关: ") + *trigger.id + QStringLiteral(" value : [")
             + (value ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    PlaceService *places = placeService();
    if (!places)
        return;
    places->enableTrigger(*trigger.id, value);
    if (m_tempTriggerList)
        m_tempTriggerList = places->getTriggerListByPlaceId(_shownPlaceId());
    update({QStringLiteral("warning_setting")});
}

// --- Login credentials ---

QString PcSettingController::validateRequired(const QString &text)
{
    return text.isEmpty() ? requiredKey : QString();
}

QString PcSettingController::validateCredentialField(const QString &text)
{
    if (text.isEmpty())
        return requiredKey;
    return FieldText::hasControl(text) ? controlMessage() : QString();
}

bool PcSettingController::_readLoginCredentials()
{
    LoginCredentialsDao *dao = loginCredentialsDao();
    if (!dao)
        return false;
    const auto rows = dao->getLoginCredentialsList();
    if (!rows) {
        logger.i(QStringLiteral("loading the login credentials failed: ") + rows.error());
        return false;
    }
    m_loginCredentialsList = rows.value();
    return true;
}

void PcSettingController::_loadLoginCredentialsSettings()
{
    if (_readLoginCredentials())
        update({QStringLiteral("login_credentials_setting")});
}

void PcSettingController::changeLoginCredentialsMachineTypeValue(const QString &value)
{
    m_loginCredentialsMachineType = value;
}

bool PcSettingController::isLoginCredentialsTypeListed() const
{
    for (const LoginCredentialsModel &row : m_loginCredentialsList) {
        if (row.machineType == m_loginCredentialsMachineType)
            return true;
    }
    return false;
}

bool PcSettingController::doAddLoginCredentials()
{
    if (isLoginCredentialsTypeListed()) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), Translator::instance().translate(QStringLiteral(u"该机器类型已存在")));
        return false;
    }
    if (!validateCredentialField(m_usernameController.text()).isEmpty()
        || !validateCredentialField(m_passwordController.text()).isEmpty())
        return false;
    if (m_view)
        m_view->showLoading();
    LoginCredentialsModel record;
    record.machineType = m_loginCredentialsMachineType;
    record.username = m_usernameController.text();
    record.password = m_passwordController.text();
    logger.i(QStringLiteral(u"添加登陆设定: ") + record.toString());
    LoginCredentialsDao *dao = loginCredentialsDao();
    const Result<qint64> saved = dao ? dao->saveLoginCredentials(record)
                                     : Result<qint64>::fail(QStringLiteral("no database"));
    if (saved) {
        logger.i(QStringLiteral("status: %1").arg(saved.value()));
        resetLoginCredentialsSheetPage();
        _loadLoginCredentialsSettings();
        if (m_view)
            m_view->showSuccess(500);
    } else {
        logger.i(QStringLiteral(u"doAddLoginCredentials 添加登陆设定出现异常 - ") + saved.error());
    }
    if (m_view)
        m_view->dismissLoading(0);
    return bool(saved);
}

void PcSettingController::resetLoginCredentialsSheetPage()
{
    logger.i(QStringLiteral(u"重置登陆设置 Sheet页"));
    if (m_view)
        m_view->closeSheet();
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        m_loginCredentialsMachineType = QStringLiteral("1");
        m_usernameController.clear();
        m_passwordController.clear();
    });
}

void PcSettingController::doDelLoginCredentials(const QString &machineType)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除登陆设定吗"), [self, machineType](bool ok) {
        if (!self || !ok)
            return;
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除登陆设定条目 ") + machineType);
        LoginCredentialsDao *dao = self->loginCredentialsDao();
        const Result<qint64> deleted = dao ? dao->delLoginCredentials(machineType)
                                           : Result<qint64>::fail(QStringLiteral("no database"));
        if (deleted) {
            self->_loadLoginCredentialsSettings();
            if (self->m_view)
                self->m_view->showSuccess(0);
        } else {
            logger.i(QStringLiteral("doDelLoginCredentials: ") + deleted.error());
        }
        if (self->m_view)
            self->m_view->dismissLoading(0);
    });
}

// --- General ---

QList<int> PcSettingController::autoScanList() const
{
    PlaceService *places = placeService();
    return places ? places->autoScanList() : QList<int>();
}

int PcSettingController::autoScanSelectedValue() const
{
    PlaceService *places = placeService();
    return places ? places->autoScanSelectedValue() : 0;
}

bool PcSettingController::enableScanLoop() const
{
    PlaceService *places = placeService();
    return places && places->enableScanLoop();
}

QList<int> PcSettingController::threadCountList() const
{
    PlaceService *places = placeService();
    return places ? places->threadCountList() : QList<int>();
}

int PcSettingController::threadCountSelectedValue() const
{
    PlaceService *places = placeService();
    return places ? places->threadCountSelectedValue() : 0;
}

void PcSettingController::changeAutoScan(int minutes)
{
    if (PlaceService *places = placeService())
        places->changeAutoScan(minutes);
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::switchAutoScanLoop(bool enable)
{
    if (PlaceService *places = placeService())
        places->updateScanLoop(enable);
    logger.i(QStringLiteral(u"自动扫描配置: flag: ") + (enable ? QStringLiteral("true") : QStringLiteral("false")));
    if (PcHomeController *home = homeController()) {
        if (enable)
            home->startScanTimer();
        else
            home->stopScanTimer();
    }
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::changeThreadCount(int count)
{
    if (PlaceService *places = placeService())
        places->changeAutoScanThreadCount(count);
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::changeTheme(const QString &mode)
{
    const auto parsed = ConfigService::parseThemeMode(mode.toLower());
    if (!parsed)
        return;
    if (m_view)
        m_view->applyTheme(*parsed);
    m_selectedTheme = mode;
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::changeLanguage(const QString &key)
{
    if (key == QStringLiteral("zh") || key == QStringLiteral("en")) {
        if (ConfigService *config = ConfigService::to())
            config->onLocaleUpdate(key);
    } else if (key == QStringLiteral("system")) {
        Translator::instance().setLanguage(QLocale::system().name());
        HiCache::getInstance().remove(PrefKeys::i18nKey);
    } else {
        return;
    }
    m_selectedLanguage = key;
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
    update({QStringLiteral("pc_setting"), QStringLiteral("left_nav"), QStringLiteral("basic_setting")});
}

void PcSettingController::changeTempUnit(int unit)
{
    if (unit != PrefKeys::tempUnitCelsius && unit != PrefKeys::tempUnitFahrenheit)
        return;
    HiCache::getInstance().setInt(PrefKeys::tempUnitKey, unit);
    m_selectedTempUnit = unit;
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
    update({QStringLiteral("pc_setting"), QStringLiteral("left_nav"), QStringLiteral("basic_setting")});
}

bool PcSettingController::isMonitoring() const
{
    const PcHomeController *home = homeController();
    return home && home->isMonitoring();
}

void PcSettingController::stopMonitorLog()
{
    if (PcHomeController *home = homeController()) {
        home->setMonitoring(false);
        home->setMonitorCounter(1);
    }
    m_monitorLogProgress = 0;
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::openMonitorLogPath()
{
    if (m_view)
        m_view->openFolder(QDir::current().filePath(QStringLiteral("Documents/machine_logs")));
}
