/*
 * Lays a fading snapshot over each visible top-level window. coverWindows() has cover() grab the
 * window, place the picture on top and animate its opacity to zero, after which the picture
 * deletes itself. The object name is the only link between cover() and overlayOf(), so no list of
 * running fades is kept.
 */
#include "ThemeCrossFade.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

#include "core/util/Timeouts.h"

namespace {

const QString overlayName = QStringLiteral("themeFadeOverlay");

void cover(QWidget *window)
{
    // Grabbed before the old picture goes, so a running fade continues from what is shown.
    const QPixmap shown = window->grab();
    if (QWidget *old = ThemeCrossFade::overlayOf(window)) {
        // deleteLater() acts only when control returns to the event loop, so the old picture is
        // hidden now to vanish at once and to be passed over by overlayOf().
        old->hide();
        old->deleteLater();
    }
    auto *overlay = new QLabel(window);
    overlay->setObjectName(overlayName);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->setPixmap(shown);
    overlay->setGeometry(window->rect());
    auto *opacity = new QGraphicsOpacityEffect(overlay);
    opacity->setOpacity(1.0);
    overlay->setGraphicsEffect(opacity);
    overlay->show();
    overlay->raise();

    auto *fade = new QPropertyAnimation(opacity, "opacity", overlay);
    fade->setDuration(Timeouts::current().themeFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The effect and the animation are children of the overlay, so deleting it frees all three.
    QObject::connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

} // namespace

void ThemeCrossFade::coverWindows()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // A hidden or empty window has nothing to fade.
        if (window->isVisible() && window->isWindow() && !window->size().isEmpty())
            cover(window);
    }
}

QWidget *ThemeCrossFade::overlayOf(const QWidget *window)
{
    for (QWidget *child : window->findChildren<QWidget *>(overlayName, Qt::FindDirectChildrenOnly)) {
        // A replaced picture waits hidden for its deletion.
        if (child->isVisible())
            return child;
    }
    return nullptr;
}
