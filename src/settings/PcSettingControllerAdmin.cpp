/*
 * Fills, saves and clears the editor sheet of the administrator account. A successful save closes
 * the sheet and announces the credentials panel, which shows the account; a failed one leaves the
 * sheet and its input alone.
 */
#include "PcSettingController.h"

#include "PcSettingView.h"

#include <QTimer>

#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "settings/SettingUpdateIds.h"

void PcSettingController::prepareAdminAccountSheet()
{
    m_adminUserController.setText(adminAccountSummary().user);
    m_adminPasswordController.clear();
}

// Invalid input returns before the loading mark appears, so that path has nothing to dismiss and
// shows no message from here.
bool PcSettingController::doSaveAdminAccount()
{
    const AdminAccount account{m_adminUserController.text(), m_adminPasswordController.text()};
    if (!validatePoolField(account.user).isEmpty() || !validatePoolField(account.password).isEmpty())
        return false;
    if (m_view)
        m_view->showLoading();
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    const Result<void> saved = AdminAccountStore::save(account);
    if (saved) {
        logger.i(QStringLiteral(u"管理员账户已保存"));
        resetAdminAccountSheet();
        update({SettingUpdateIds::loginCredentialsSetting});
        if (m_view)
            m_view->showSuccess(500);
    } else {
        logger.i(QStringLiteral(u"管理员账户未保存 - ") + saved.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"),
                          Translator::instance().inLanguage(QStringLiteral(u"管理员账户未保存: "),
                                                            QStringLiteral("The administrator account was not saved: "))
                              + saved.error());
    }
    // Both outcomes come through here, which pairs this call with showLoading() above.
    if (m_view)
        m_view->dismissLoading(0);
    return bool(saved);
}

// The fields are cleared 500 ms after the sheet is told to close, and also when there is no view,
// so the typed password does not stay in the controller. The timer is bound to this object and
// cannot fire after its destruction.
void PcSettingController::resetAdminAccountSheet()
{
    if (m_view)
        m_view->closeSheet();
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        m_adminUserController.clear();
        m_adminPasswordController.clear();
    });
}
