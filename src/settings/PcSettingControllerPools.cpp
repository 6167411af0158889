/*
 * Checks, stores, copies and deletes mining pool presets. addPool and editPool validate the six
 * input fields and then share _storePool, which builds a PoolModel from those fields and passes it
 * to the chosen PlaceService method. copyPool and delPool work from the model they are given and
 * do not read the fields. A failed Result from the service leads to a log line and an alert, and
 * the pool views are refreshed through the poolSetting id.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QPointer>

#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "core/util/FieldText.h"
#include "settings/SettingUpdateIds.h"

using PcSettingShared::newId;
using PcSettingShared::requiredKey;

QList<PoolModel> PcSettingController::poolList() const
{
    PlaceService *places = placeService();
    return places ? places->poolList() : QList<PoolModel>();
}

// Gives the message for the first rule the text breaks, or an empty string when it passes. The
// order matters to the user: emptiness is reported first, then a separator character, then a
// control character.
QString PcSettingController::validatePoolField(const QString &text)
{
    if (text.isEmpty())
        return requiredKey();
    if (FieldText::hasFieldSeparator(text))
        return PcSettingShared::fieldSeparatorMessage();
    if (FieldText::hasControl(text))
        return PcSettingShared::controlCharacterMessage();
    return {};
}

// Stops at the first field that fails. The second and third pool addresses are checked like the
// others, so leaving either of them empty refuses the whole form.
bool PcSettingController::_poolFormValid() const
{
    for (const TextFieldController *field : {&m_poolNameController, &m_poolWorkerController, &m_pool1Controller,
                                             &m_pool2Controller, &m_pool3Controller, &m_poolPasswordController}) {
        if (!validatePoolField(field->text()).isEmpty())
            return false;
    }
    return true;
}

// The id comes from the caller because it has no input field: a new one for addPool, the existing
// one for editPool.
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

// A false result from the form check raises no alert here; one from _storePool has already been
// shown if there is a view.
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
    // A model without an id is passed on with an empty one, which leaves the decision to the
    // service.
    return _storePool(QStringLiteral("editPool"), model.id.value_or(QString()), &PlaceService::editPool);
}

// Takes the service method as a member pointer, so adding and editing differ only in that pointer,
// the id and the name used in the log. The fields are not checked again, so a caller must run
// _poolFormValid first.
bool PcSettingController::_storePool(const QString &operation, const QString &id,
                                     Result<void> (PlaceService::*store)(const PoolModel &))
{
    if (m_view)
        m_view->showLoading();
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    PlaceService *places = placeService();
    // The fields are read here, before _cleanTextController empties them below. Without a service
    // a failed Result is made, so the alert path covers that case too.
    const Result<void> stored = places ? (places->*store)(_poolFromFields(id))
                                       : Result<void>::fail(QStringLiteral("no farm service"));
    if (stored) {
        _cleanTextController();
        if (m_view)
            m_view->showSuccess(0);
        update({SettingUpdateIds::poolSetting});
        if (m_view)
            m_view->closeSheet();
    } else {
        // On failure the fields are not cleared and the sheet is not closed, so the user can
        // correct the entry and try again.
        logger.i(operation + QStringLiteral(": ") + stored.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notSavedMessage(QStringLiteral(u"矿池"),
                                                                                  QStringLiteral("The pool preset"),
                                                                                  stored.error()));
    }
    if (m_view)
        m_view->dismissLoading(0);
    return bool(stored);
}

bool PcSettingController::copyPool(const PoolModel &model)
{
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    PlaceService *places = placeService();
    // The copy gets its id from newId(), so it does not share the id of its source.
    const Result<void> copied = places ? places->copyPool(model.id.value_or(QString()), newId())
                                       : Result<void>::fail(QStringLiteral("no farm service"));
    if (!copied) {
        logger.i(QStringLiteral("copying a pool preset failed: ") + copied.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notSavedMessage(QStringLiteral(u"矿池"),
                                                                                  QStringLiteral("The pool preset"),
                                                                                  copied.error()));
    }
    update({SettingUpdateIds::poolSetting});
    return bool(copied);
}

void PcSettingController::delPool(const PoolModel &model)
{
    // Without a view nobody can confirm, so nothing is deleted.
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除矿池吗"), [self, model](bool ok) {
        // self is tested first because the controller may have been destroyed while the question
        // was open. A declined question ends here, before any loading indicator is shown.
        if (!self || !ok)
            return;
        logger.i(QStringLiteral(u"删除矿池  ") + model.toString());
        if (self->m_view)
            self->m_view->showLoading();
        // Created inside the callback because the deletion happens there; an object local to
        // delPool could be gone by the time the answer arrives.
        const OperatorAlerts::ToldByCaller told; // a refusal below says why
        PlaceService *places = self->placeService();
        const Result<void> deleted = places ? places->delPool(model)
                                            : Result<void>::fail(QStringLiteral("no farm service"));
        self->_reportDeletion(bool(deleted), deleted.error(), QStringLiteral(u"删除矿池出现异常    "),
                              QStringLiteral(u"矿池"), QStringLiteral("The pool preset"));
        self->update({SettingUpdateIds::poolSetting});
        if (self->m_view)
            self->m_view->dismissLoading(0);
    });
}
