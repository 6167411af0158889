/*
 * Lists, adds, selects and deletes farms for the settings page. Reads go straight to PlaceService
 * and give an empty value when that service is absent. A change is handed to the service, and the
 * returned Result decides what follows: a refusal is logged and shown as an alert. The views are
 * told through update() with both the farm and the scan-segment ids, since a farm's segments are
 * shown and deleted along with it. Deletion takes two steps, the confirmation in delPlace and the
 * work in _doDeletePlace.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QPointer>
#include <QTimer>

#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "settings/SettingUpdateIds.h"

using PcSettingShared::homeController;
using PcSettingShared::newId;
using PcSettingShared::requiredKey;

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

// Returns the message key of the error, or an empty string when the name is accepted, so callers
// test the result with isEmpty().
QString PcSettingController::validatePlaceName(const QString &name) const
{
    return name.isEmpty() ? requiredKey() : QString();
}

// Returns true once the service has stored the farm. An empty name returns false before the
// loading indicator appears, and no alert is raised here for it.
bool PcSettingController::addPlace()
{
    if (!validatePlaceName(m_placeNameController.text()).isEmpty())
        return false;
    PlaceService *places = placeService();
    if (m_view)
        m_view->showLoading();
    Place place;
    place.id = newId();
    place.placeName = m_placeNameController.text();
    place.placeDesc = m_placeDescController.text();
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    // A missing service becomes a failed Result, so it takes the same log and alert path as a
    // refusal from the service.
    const Result<void> stored = places ? places->doAddPlace(place) : Result<void>::fail(QStringLiteral("no farm service"));
    if (stored) {
        logger.i(QStringLiteral(u"addPlace 添加场地参数  ") + place.toString());
        update({SettingUpdateIds::placeSetting, SettingUpdateIds::scanIpSetting});
        resetPlaceSheetPage();
        if (m_view)
            m_view->showSuccess(500);
    } else {
        // The sheet stays open with what was typed.
        logger.i(QStringLiteral(u"addPlace 添加场地出现异常 - ") + stored.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"),
                          PcSettingShared::notSavedMessage(QStringLiteral(u"场地"), QStringLiteral("The farm"), stored.error()));
    }
    if (m_view)
        m_view->dismissLoading(0);
    return bool(stored);
}

void PcSettingController::resetPlaceSheetPage()
{
    logger.i(QStringLiteral(u"重置Place Sheet页"));
    if (m_view)
        m_view->closeSheet();
    // The fields keep their text until the delay has passed, so they are still filled when
    // addPlace returns. Passing this as the context object makes Qt drop the call if the
    // controller is destroyed first.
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
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    if (const Result<void> stored = places->changeCurrentPlace(placeId); !stored) {
        logger.i(QStringLiteral(u"changeCurrentPlace 切换场地出现异常 - ") + stored.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notSavedMessage(QStringLiteral(u"当前场地"),
                                                                                  QStringLiteral("The current farm"),
                                                                                  stored.error()));
    } else if (PcHomeController *home = homeController()) {
        home->refreshDataSource();
    }
    // Sent after a refusal too, so the views read the selected farm again instead of keeping a
    // choice that was not stored.
    update({SettingUpdateIds::placeSetting, SettingUpdateIds::scanIpSetting});
}

void PcSettingController::delPlace(const Place &place)
{
    if (!m_view)
        return;
    // The answer may come after the controller is gone. The callback therefore holds a QPointer,
    // which turns null on destruction, and its own copy of the farm.
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"删除场地后,对应的扫描网段也将会被删除"), [self, place](bool ok) {
        if (!self)
            return;
        if (ok) {
            if (self->m_view)
                self->m_view->showLoading();
            self->_doDeletePlace(place);
        }
        // Reached after a declined confirmation as well as after a deletion, whether that
        // succeeded or not.
        if (self->m_view)
            self->m_view->dismissLoading(2000);
        self->update({SettingUpdateIds::placeSetting, SettingUpdateIds::scanIpSetting});
    });
}

void PcSettingController::_doDeletePlace(const Place &place)
{
    PlaceService *places = placeService();
    if (!places) {
        logger.i(QStringLiteral("delPlace: no farm service"));
        return;
    }
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    const Result<void> deleted = places->doDelPlace(place);
    if (!deleted) {
        logger.i(deleted.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"),
                          PcSettingShared::notDeletedMessage(QStringLiteral(u"场地"), QStringLiteral("The farm"), deleted.error()));
        // Skips only the success message and the update here; delPlace still dismisses the
        // indicator and sends its own update.
        return;
    }
    if (m_view)
        m_view->showSuccess(0);
    update({SettingUpdateIds::placeSetting, SettingUpdateIds::scanIpSetting});
}
