#include "ConfirmDialog.h"

#include "ui/dialog/AlertDialog.h"
#include "ui/i18n/TranslationBinding.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

void ConfirmDialog::open(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                         const QString &cancelLabel, std::function<void(bool)> answer, bool destructive)
{
    QMessageBox *box =
        AlertDialog::makeBox(context, QStringLiteral("confirmDialog"), title, TranslationBinding::tr(message));
    // Named and marked before the box polishes it, so the style sheet draws it as marked.
    auto *ok = new QPushButton(TranslationBinding::tr(okLabel));
    ok->setObjectName(QStringLiteral("confirmOk"));
    ok->setProperty("destructive", destructive);
    box->addButton(ok, QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(TranslationBinding::tr(cancelLabel), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    AlertDialog::fitWidth(box, minimumWidth);
    // A confirmation goes with the widget that asked for it: an OK pressed after it went would
    // answer to work that no longer waits for it, and starts nothing.
    const QPointer<QWidget> asker(context);
    const bool asked = context != nullptr;
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, asker, asked, answer = std::move(answer)](int) {
        if (answer)
            answer(box->clickedButton() == ok && (asker || !asked));
    });
    box->open();
}

void ConfirmDialog::keepWidth(QMessageBox *box, int width)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
