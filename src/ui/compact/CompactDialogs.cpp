/*
 * Opens a page's dialogs over its context widget and hands each answer callback on to the dialog
 * it belongs to. The loading dialog is the only one remembered here, through a guarded pointer
 * that turns null once the dialog is destroyed.
 */
#include "CompactDialogs.h"

#include "ui/compact/LoadingRingDialog.h"
#include "ui/compact/TextInputDialog.h"
#include "ui/dialog/AlertDialog.h"
#include "ui/dialog/ConfirmDialog.h"

#include <QWidget>

CompactDialogs::CompactDialogs(QWidget *context)
    : m_context(context)
{
}

CompactDialogs::~CompactDialogs()
{
    // A page that leaves takes its progress dialog with it.
    closeLoadingDialog();
}

void CompactDialogs::askText(const QString &titleKey, const QString &messageKey, TextCheck check,
                             std::function<void(std::optional<QString>)> answer)
{
    TextInputDialog::open(m_context, titleKey, messageKey, std::move(check), std::move(answer));
}

void CompactDialogs::confirmDelete(const QString &messageKey, std::function<void(bool)> answer)
{
    ConfirmDialog::open(m_context, QStringLiteral(u"确认删除"), messageKey, QStringLiteral(u"确定"),
                        QStringLiteral(u"取消"), std::move(answer), true);
}

void CompactDialogs::alert(const QString &titleKey, const QString &message)
{
    AlertDialog::open(m_context, titleKey, message, QStringLiteral(u"确定"));
}

void CompactDialogs::notice(const QString &titleKey, const QString &message)
{
    AlertDialog::openAlone(titleKey, m_context, titleKey, message, QStringLiteral(u"确定"), QStringLiteral("alertDialog"));
}

void CompactDialogs::showLoadingDialog()
{
    // Calls are not counted: a second show keeps the dialog that exists, and one close is enough
    // for any number of shows.
    if (m_loading)
        return;
    m_loading = new LoadingRingDialog(m_context);
    m_loading->open();
}

void CompactDialogs::closeLoadingDialog()
{
    // Closing with no dialog does nothing, so the destructor can call this unconditionally.
    if (m_loading)
        m_loading->finish();
}
