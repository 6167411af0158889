/*
 * Shows a modal, frameless busy ring that refuses to close until its owner calls finish().
 */
#include "LoadingRingDialog.h"

#include "ui/pc_home/BusyAnimation.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

LoadingRingDialog::LoadingRingDialog(QWidget *context)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("loadingRingDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new BusyAnimation(this), 0, Qt::AlignCenter);
}

void LoadingRingDialog::finish()
{
    // Must be set before close(): closeEvent() ignores the request while it is false. The dialog
    // deletes itself once closed, so callers must not use their pointer after this.
    m_finishing = true;
    close();
}

void LoadingRingDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog.
    event->ignore();
}

void LoadingRingDialog::closeEvent(QCloseEvent *event)
{
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}
