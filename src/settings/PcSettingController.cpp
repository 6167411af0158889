/*
 * Holds what the settings panels have in common: the single registered controller, the selected
 * category, the farm picked for a look without making it current, and the reporting of saves and
 * deletions. Services are looked up in the registry at each use, so a missing one yields null or
 * an empty result. A change of state ends in update(), whose ids tell the views what to rebuild.
 * The view can be absent, so messages go to it only after a null check, while failures are logged
 * either way.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QTimer>

#include "core/db/LoginCredentialsDao.h"
#include "core/db/ScanIpDao.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "settings/SettingUpdateIds.h"

// The parts every category shares; each category has a file of its own.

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

// Ownership of a new controller goes to the registry; callers get a plain pointer that must not be
// deleted. onInit() has run by the time a new one is returned, onReady() has not.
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
    // The zero timer lets the caller finish its own setup, such as setView(), before the first
    // announcement. With the controller as context, the call is dropped if the controller is
    // destroyed first.
    QTimer::singleShot(0, controller, &PcSettingController::onReady);
    if (registeredHere)
        *registeredHere = true;
    return controller;
}

// The view is not owned and this plain pointer does not notice its destruction, so it must be set
// to null, here or through onClose(), before the view goes away.
void PcSettingController::setView(PcSettingView *view)
{
    m_view = view;
}

// Uses the read that does not announce, because _initData() already names the credentials panel; a
// failed read leaves the list as it was and the panels are announced all the same.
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
    update({SettingUpdateIds::pcSetting, SettingUpdateIds::leftNav, SettingUpdateIds::basicSetting,
            SettingUpdateIds::placeSetting, SettingUpdateIds::scanIpSetting,
            SettingUpdateIds::warningSetting, SettingUpdateIds::loginCredentialsSetting});
}

bool PcSettingController::_storeChoice(const std::function<Result<void>()> &write)
{
    // Has to exist before write() runs and lasts until the return; otherwise the store would raise
    // an alert of its own beside the one shown here.
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    const Result<void> stored = write();
    if (stored)
        return true;
    logger.i(QStringLiteral(u"设置保存失败 - ") + stored.error());
    if (m_view)
        m_view->alert(QStringLiteral(u"错误"),
                      PcSettingShared::notSavedMessage(QStringLiteral(u"设置"), QStringLiteral("The setting"), stored.error()));
    return false;
}

void PcSettingController::update(const QStringList &ids)
{
    emit updated(ids);
}

// The index is a position in m_categoryList: with its seven entries 0 to 6 are accepted, while -1
// or 7 changes nothing. Tapping the category already selected still drops the picked farm.
void PcSettingController::onCategoryTap(int index)
{
    if (index < 0 || index >= m_categoryList.size())
        return;
    m_selectedCategoryIndex = index;
    _clearTempPlace();
    update({SettingUpdateIds::leftNav, SettingUpdateIds::scanIpSetting, SettingUpdateIds::warningSetting,
            SettingUpdateIds::scheduleSetting});
}

// The lists become unset rather than empty: unset means no farm is picked, an empty list means the
// picked farm has no entries. The empty id sends shownPlace() back to the current farm.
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

// The pointer refers to an object reached through the database service, so fetch it for each use
// and do not keep it. Null when no such service is registered.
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

// Only the panels' choice moves; the current farm stays. The id and the three lists must change
// together, so without a farm service none of them is touched.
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
    update({SettingUpdateIds::scanIpSetting, SettingUpdateIds::warningSetting,
            SettingUpdateIds::scheduleSetting});
}

// A picked farm that is no longer in the list gives nothing instead of falling back to the current
// one: with "b" picked and only "a" and "c" listed, the result is empty. Callers thus cannot take
// another farm for the picked one.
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

// The error text is read only when the deletion failed. It is appended directly to logLine, which
// must bring its own separator. Refreshing the panel is left to the caller.
void PcSettingController::_reportDeletion(bool deleted, const QString &error, const QString &logLine, const QString &zhWhat,
                                          const QString &enWhat)
{
    if (deleted) {
        if (m_view)
            m_view->showSuccess(0);
        return;
    }
    logger.i(logLine + error);
    if (m_view)
        m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notDeletedMessage(zhWhat, enWhat, error));
}
