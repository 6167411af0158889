/*
 * Gives the compact pages their farm settings by passing reads and changes on to the farm service,
 * its document and the database service, which are looked up at each call instead of being kept.
 * Without the service, reads give empty values or 0. Changes to farms and segments return a Result
 * and announce the affected parts through updated, whose ids tell a page what to read again. The
 * document's own changed signal is relayed as well, but not until doInit has attached the
 * document.
 */
#include "SettingViewModel.h"

#include "compact/HomeViewModel.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"

// These ids travel in updated. A listener must compare with the same constants, since a differing
// text would miss its update without any error.
const QString SettingViewModel::selectPlaceRadioId = QStringLiteral("selectPlaceRadio");
const QString SettingViewModel::settingPageCurrentPlaceId = QStringLiteral("settingPageCurrentPlace");
const QString SettingViewModel::networkSegmentListId = QStringLiteral("NetworkSegmentList");

SettingViewModel::SettingViewModel(QObject *parent)
    : QObject(parent)
    , m_scan(new CompactScan(this))
{
    connect(m_scan, &CompactScan::scanningChanged, this, &SettingViewModel::scanningChanged);
}

SettingViewModel::~SettingViewModel()
{
    onClose();
}

void SettingViewModel::onInit()
{
    doInit();
    logger.i(QStringLiteral(u"SettingPage 页面挂载"));
}

void SettingViewModel::onClose()
{
    logger.i(QStringLiteral(u"SettingPage 页面销毁"));
}

void SettingViewModel::doInit()
{
    FarmSettingsDocument *shared = document();
    // The relay is in place before updated goes out, so a listener that reacts by changing the
    // document already gets its changed signal.
    _attach(shared);
    emit updated({});
    logger.i(QStringLiteral(u"获取到的setting = ") + (shared ? shared->model().toString() : QStringLiteral("null")));
}

PlaceService *SettingViewModel::places() const
{
    return PlaceService::to();
}

FarmSettingsDocument *SettingViewModel::document() const
{
    PlaceService *service = places();
    // The document belongs to the service and callers get a plain pointer, so it should be fetched
    // again for later use instead of being stored.
    return service ? &service->document() : nullptr;
}

void SettingViewModel::_attach(FarmSettingsDocument *shared)
{
    // The connection stays when the same living document comes again. m_attached is a QPointer and
    // turns null when its document is destroyed, so a new document at the same address doesn't
    // pass for the old one and is connected.
    if (shared == m_attached && m_attached)
        return;
    // The old relay is cut first, otherwise changes of a former document would still be announced.
    // On the first call the connection is empty and disconnect does nothing.
    disconnect(m_documentChanged);
    m_attached = shared;
    if (shared)
        m_documentChanged = connect(shared, &FarmSettingsDocument::changed, this, &SettingViewModel::changed);
}

int SettingViewModel::usageModel() const
{
    const FarmSettingsDocument *shared = document();
    // A missing document gives 0, which callers can't tell from the offline mode.
    return shared ? static_cast<int>(shared->usageModel()) : 0;
}

std::optional<Place> SettingViewModel::currentPlace() const
{
    const PlaceService *service = places();
    return service ? service->currentPlace() : std::nullopt;
}

QString SettingViewModel::currentPlaceId() const
{
    const PlaceService *service = places();
    return service ? service->currentPlaceId() : QString();
}

QList<Place> SettingViewModel::placeList() const
{
    const PlaceService *service = places();
    return service ? service->placeList() : QList<Place>();
}

QList<CustomField> SettingViewModel::fieldList() const
{
    const PlaceService *service = places();
    return service ? service->fieldList() : QList<CustomField>();
}

ScanIpDao *SettingViewModel::scanIpDao() const
{
    DbService *db = DbService::to();
    return db ? &db->ipDao() : nullptr;
}

bool SettingViewModel::isScanning() const
{
    return m_scan->isScanning();
}

void SettingViewModel::saveSettingConfig()
{
    FarmSettingsDocument *shared = document();
    if (!shared)
        return;
    // The cache has raised the failed write to the operator.
    if (const Result<void> saved = shared->save(); !saved)
        logger.i(QStringLiteral(u"[saveSettingConfig] 保存设定失败 - ") + saved.error());
}

void SettingViewModel::changeUsageMode(int mode)
{
    logger.i(QStringLiteral(u"更改单选按钮的值 ") + QString::number(mode));
    if (FarmSettingsDocument *shared = document())
        shared->changeUsageMode(mode);
}

QStringList SettingViewModel::getCurrentEnableSegment() const
{
    const PlaceService *service = places();
    return service ? service->currentEnableSegment() : QStringList();
}

void SettingViewModel::addCustomField(const QString &name)
{
    if (FarmSettingsDocument *shared = document())
        shared->addCustomField(name);
}

void SettingViewModel::removeCustomField(const QString &name)
{
    if (FarmSettingsDocument *shared = document())
        shared->removeCustomField(name);
}

Result<void> SettingViewModel::addPlace(const Place &place)
{
    PlaceService *service = places();
    return service ? service->doAddPlace(place) : Result<void>::fail(QStringLiteral("no farm service"));
}

Result<void> SettingViewModel::changeCurrentPlace(const QString &placeId)
{
    PlaceService *service = places();
    if (!service)
        return Result<void>::fail(QStringLiteral("no farm service"));
    Result<void> stored = service->changeCurrentPlace(placeId);
    // Sent after a refusal too, so the page reads again which farm is current. The home list is
    // reloaded after success alone, as a refused change gives it no other farm to show.
    emit updated({selectPlaceRadioId, settingPageCurrentPlaceId});
    if (stored)
        _reloadHome();
    return stored;
}

Result<void> SettingViewModel::delPlace(const Place &place)
{
    PlaceService *service = places();
    if (!service)
        return Result<void>::fail(QStringLiteral("no farm service"));
    // Taken before the deletion, which can change the current farm. With "A" before and "B" or an
    // empty id after, the home list is reloaded; with "A" both times it is left as it is.
    const QString before = service->currentPlaceId();
    const auto deleted = service->doDelPlace(place);
    if (!deleted)
        return Result<void>::fail(deleted.error());
    emit updated({settingPageCurrentPlaceId});
    if (service->currentPlaceId() != before)
        _reloadHome();
    return Result<void>::ok();
}

std::optional<NetworkSegment> SettingViewModel::getCurrentSegment() const
{
    const PlaceService *service = places();
    const NetworkSegment *group = service ? service->currentNetworkSegment() : nullptr;
    // The group is copied out of the service's data, so the caller holds a snapshot that later
    // changes don't touch.
    return group ? std::optional<NetworkSegment>(*group) : std::nullopt;
}

Result<void> SettingViewModel::addNetworkSegment(const QString &segment)
{
    PlaceService *service = places();
    const std::optional<Place> current = currentPlace();
    if (!service || !current)
        return Result<void>::fail(QStringLiteral("no current farm"));
    // Read for the log line alone; a farm without a group still goes on to the add.
    const std::optional<NetworkSegment> group = getCurrentSegment();
    logger.i(QStringLiteral(u"当前找到的场地网段 ") + (group ? group->toString() : QStringLiteral("null")));
    Result<void> stored = service->addNetworkSegment(*current, segment, std::nullopt);
    // Sent whether or not the segment was stored, unlike delNetworkSegment, which returns before
    // its signal on failure.
    emit updated({networkSegmentListId});
    return stored;
}

Result<void> SettingViewModel::delNetworkSegment(const QString &segment)
{
    PlaceService *service = places();
    // With no service or no group there is nothing to delete, and that counts as success. The
    // callers show no error for it.
    if (!service || !getCurrentSegment())
        return Result<void>::ok();
    const auto deleted = service->delNetworkSegment(service->currentPlaceId(), segment);
    if (!deleted)
        return Result<void>::fail(deleted.error());
    emit updated({networkSegmentListId});
    return Result<void>::ok();
}

Result<void> SettingViewModel::enableSegment(const QString &segment, bool enable)
{
    PlaceService *service = places();
    if (!service)
        return Result<void>::fail(QStringLiteral("no farm service"));
    Result<void> stored = service->enableSegment(service->currentPlaceId(), segment, enable);
    // Sent after a refusal as well, so a check box that was already switched can be set back to
    // the stored state.
    emit updated({networkSegmentListId});
    return stored;
}

CompactScan::Outcome SettingViewModel::doScan(HomeViewModel &home)
{
    // The farm and its enabled segments are read when the scan is asked for, so callers should
    // finish their changes first.
    return m_scan->_doScan(home, currentPlaceId(), getCurrentEnableSegment());
}

void SettingViewModel::_reloadHome() const
{
    // The home model is looked up at the moment of need; when none is registered, the reload is
    // skipped.
    if (HomeViewModel *home = ServiceRegistry::instance().find<HomeViewModel>())
        home->doInit();
}
