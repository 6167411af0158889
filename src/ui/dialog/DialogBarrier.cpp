#include "DialogBarrier.h"

#include "ui/app/AppRoot.h"
#include "ui/loading/LoadingOverlay.h"
#include "ui/sheet/ModalLayers.h"
#include "ui/sheet/ModalSheet.h"

#include <QDialog>
#include <QPainter>

DialogBarrier::DialogBarrier(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("dialogBarrier"));
    // The dialog is modal: the window beneath takes no mouse input anyway, and what lies
    // beneath the barrier is disabled for the keyboard and assistive technology.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
}

DialogBarrier *DialogBarrier::cover(QDialog *dialog)
{
    QWidget *parent = dialog->parentWidget();
    if (!parent)
        return nullptr;
    // The root lays its layers over the whole window, also when the window is resized.
    QWidget *host = AppRoot::of(parent);
    if (!host)
        host = parent->window();
    auto *barrier = new DialogBarrier(host);
    ModalLayers::mark(barrier);
    const auto lift = [barrier, host] {
        barrier->setProperty("closing", true);
        ModalLayers::coverBeneathTheTop(host);
        barrier->deleteLater();
    };
    QObject::connect(dialog, &QDialog::finished, barrier, lift);
    QObject::connect(dialog, &QObject::destroyed, barrier, lift);
    barrier->show();
    barrier->raise();
    if (auto *root = qobject_cast<AppRoot *>(host); root && root->loadingOverlay())
        root->loadingOverlay()->raise();
    ModalLayers::coverBeneathTheTop(host);
    return barrier;
}

void DialogBarrier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, ModalSheet::barrierAlpha));
}
