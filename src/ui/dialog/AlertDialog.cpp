#include "AlertDialog.h"

#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/TranslationBinding.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox *AlertDialog::makeBox(QWidget *context, const QString &objectName, const QString &title,
                                  const QString &message)
{
    auto *box = new QMessageBox(context ? context->window() : nullptr);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(TranslationBinding::tr(title));
    box->setText(TranslationBinding::tr(title));
    box->setInformativeText(message);
    DialogBarrier::cover(box);
    return box;
}

void AlertDialog::open(QWidget *context, const QString &title, const QString &message, const QString &okLabel)
{
    QMessageBox *box = makeBox(context, QStringLiteral("alertDialog"), title, message);
    QPushButton *ok = box->addButton(TranslationBinding::tr(okLabel), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("alertOk"));
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->open();
}
