/*
 * Connects the farm page's dialogs with SettingViewModel, which carries out the changes. Adding
 * and deleting ask first and continue in a callback; changing the current farm acts at once. A
 * refused change is logged and shown with its reason. Model and view are held by reference, so
 * both must outlive their use here.
 */
#include "MiningPlaceConfigController.h"

#include "compact/CompactDialogView.h"
#include "compact/SettingViewModel.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"

#include <QPointer>
#include <QUuid>

MiningPlaceConfigController::MiningPlaceConfigController(SettingViewModel &model, CompactDialogView &view,
                                                         QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
{
}

Place MiningPlaceConfigController::newPlace(const QString &name)
{
    return Place{QUuid::createUuid().toString(QUuid::Id128), name, std::nullopt};
}

void MiningPlaceConfigController::_doAdd()
{
    QPointer<MiningPlaceConfigController> self(this);
    m_view.askText(QStringLiteral(u"新增"), QStringLiteral(u"请输入新场地名称"), {},
                   [self](const std::optional<QString> &name) {
                       // The answer may come after this object is gone, which the QPointer shows
                       // as null. No answer or an empty name ends the action without a message.
                       if (!self || !name || name->isEmpty())
                           return;
                       logger.i(QStringLiteral(u"场地配置页面新增场地"));
                       const OperatorAlerts::ToldByCaller told; // a refusal below says why
                       if (const Result<void> added = self->m_model.addPlace(newPlace(*name)); !added)
                           self->_notSaved(added.error());
                   });
}

void MiningPlaceConfigController::_onChangePlace(const QString &placeId)
{
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    if (const Result<void> changed = m_model.changeCurrentPlace(placeId); !changed)
        _notSaved(changed.error());
}

void MiningPlaceConfigController::_notSaved(const QString &error)
{
    logger.i(QStringLiteral(u"场地设置保存失败 - ") + error);
    m_view.alert(QStringLiteral(u"错误"), error);
}

void MiningPlaceConfigController::_doDeletePlace(const Place &place)
{
    QPointer<MiningPlaceConfigController> self(this);
    // The farm is captured by value, because the caller's reference may have ended by the time the
    // answer comes.
    m_view.confirmDelete(QStringLiteral(u"删除场地后,对应的扫描网段也将会被删除"), [self, place](bool ok) {
        if (!self || !ok)
            return;
        self->m_view.showLoadingDialog();
        const OperatorAlerts::ToldByCaller told; // a refusal below says why
        const Result<void> deleted = self->m_model.delPlace(place);
        // Closed before the result is looked at, so it goes away on failure too and precedes the
        // alert.
        self->m_view.closeLoadingDialog();
        if (!deleted) {
            logger.i(QStringLiteral(u"[doDelPlace] 删除场地出现异常 - ") + deleted.error());
            self->m_view.alert(QStringLiteral(u"错误"), deleted.error());
        }
    });
}
