/*
 * Reads, adds and deletes login credentials, one row per machine type as far as the add form
 * allows. The database holds the rows and m_loginCredentialsList is the copy the panel and the
 * duplicate check use, so a successful add or deletion reads it again and then announces the
 * panel. A missing database is treated as a failed operation and reported the same way.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QPointer>
#include <QTimer>

#include "core/db/LoginCredentialsDao.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/util/FieldText.h"
#include "settings/SettingUpdateIds.h"

using PcSettingShared::requiredKey;

// Only a text of length zero is refused; a single space counts as filled in.
QString PcSettingController::validateRequired(const QString &text)
{
    return text.isEmpty() ? requiredKey() : QString();
}

QString PcSettingController::validateCredentialField(const QString &text)
{
    if (text.isEmpty())
        return requiredKey();
    return FieldText::hasControl(text) ? PcSettingShared::controlCharacterMessage() : QString();
}

// The list is replaced only after a successful read, so a failure keeps the rows loaded before. It
// announces nothing, which lets onReady() combine it with its own announcement.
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
        update({SettingUpdateIds::loginCredentialsSetting});
}

// Sets the choice without announcing it, so no view rebuilds because of this call.
void PcSettingController::changeLoginCredentialsMachineTypeValue(const QString &value)
{
    m_loginCredentialsMachineType = value;
}

// Looks at the rows in memory, not the database, so the answer is as recent as the last successful
// read.
bool PcSettingController::isLoginCredentialsTypeListed() const
{
    for (const LoginCredentialsModel &row : m_loginCredentialsList) {
        if (row.machineType == m_loginCredentialsMachineType)
            return true;
    }
    return false;
}

// The duplicate check comes first: with a row for type "1" listed and "1" chosen, the user gets
// the warning even if the fields are empty. Field errors return false without a message from here.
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
    // A missing database becomes an ordinary failed result, so the code below logs and shows it
    // like a refused save.
    const Result<qint64> saved = dao ? dao->saveLoginCredentials(record)
                                     : Result<qint64>::fail(QStringLiteral("no database"));
    if (saved) {
        logger.i(QStringLiteral("status: %1").arg(saved.value()));
        resetLoginCredentialsSheetPage();
        // Must follow the save, so the list holds the new row and the next duplicate check finds
        // it.
        _loadLoginCredentialsSettings();
        if (m_view)
            m_view->showSuccess(500);
    } else {
        logger.i(QStringLiteral(u"doAddLoginCredentials 添加登陆设定出现异常 - ") + saved.error());
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), PcSettingShared::notSavedMessage(QStringLiteral(u"登陆设定"),
                                                                                  QStringLiteral("The login"), saved.error()));
    }
    // Reached after success and failure alike, otherwise the loading mark would stay up.
    if (m_view)
        m_view->dismissLoading(0);
    return bool(saved);
}

// The delayed step also puts the machine type back to "1", so for 500 ms after closing the old
// choice is still the one isLoginCredentialsTypeListed() compares. It is skipped if the controller
// is destroyed meanwhile.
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

// Without a view nobody can confirm, so nothing is deleted.
void PcSettingController::doDelLoginCredentials(const QString &machineType)
{
    if (!m_view)
        return;
    // The answer may arrive after the controller is gone; the guarded pointer is then null and the
    // callback stops. The machine type is captured by value because the caller's reference may no
    // longer be valid by then.
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除登陆设定吗"), [self, machineType](bool ok) {
        if (!self || !ok)
            return;
        // The view is tested anew at each use, since it may have been detached while the question
        // was open; the deletion itself goes on without one.
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除登陆设定条目 ") + machineType);
        LoginCredentialsDao *dao = self->loginCredentialsDao();
        const Result<qint64> deleted = dao ? dao->delLoginCredentials(machineType)
                                           : Result<qint64>::fail(QStringLiteral("no database"));
        if (deleted) {
            // The rows are read again rather than edited in place, so the panel shows what the
            // database now holds. If that read fails, the old rows stay and no rebuild is
            // announced.
            self->_loadLoginCredentialsSettings();
            if (self->m_view)
                self->m_view->showSuccess(0);
        } else {
            logger.i(QStringLiteral("doDelLoginCredentials: ") + deleted.error());
            if (self->m_view)
                self->m_view->alert(QStringLiteral(u"错误"),
                                    PcSettingShared::notDeletedMessage(QStringLiteral(u"登陆设定"), QStringLiteral("The login"),
                                                                       deleted.error()));
        }
        if (self->m_view)
            self->m_view->dismissLoading(0);
    });
}
