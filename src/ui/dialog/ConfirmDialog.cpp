#include "ConfirmDialog.h"

#include "ui/dialog/AlertDialog.h"
#include "ui/i18n/TranslationBinding.h"

#include <QMessageBox>
#include <QPushButton>

void ConfirmDialog::open(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                         const QString &cancelLabel, std::function<void(bool)> answer)
{
    QMessageBox *box =
        AlertDialog::makeBox(context, QStringLiteral("confirmDialog"), title, TranslationBinding::tr(message));
    QPushButton *ok = box->addButton(TranslationBinding::tr(okLabel), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("confirmOk"));
    QPushButton *cancel = box->addButton(TranslationBinding::tr(cancelLabel), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, answer = std::move(answer)](int) {
        if (answer)
            answer(box->clickedButton() == ok);
    });
    box->open();
}
