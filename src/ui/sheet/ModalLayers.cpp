#include "ModalLayers.h"

#include "ui/app/AppRoot.h"
#include "ui/loading/LoadingOverlay.h"

#include <QWidget>

namespace {

const char *const kLayer = "modalLayer";
const char *const kFloating = "floatsOverLayers";

bool closing(const QWidget *widget)
{
    return widget->property("closing").toBool();
}

bool isLayer(const QWidget *widget)
{
    return widget->property(kLayer).toBool() && !closing(widget);
}

} // namespace

namespace ModalLayers {

void mark(QWidget *layer)
{
    layer->setProperty(kLayer, true);
}

void markFloating(QWidget *message)
{
    message->setProperty(kFloating, true);
}

void coverBeneathTheTop(QWidget *host)
{
    if (!host)
        return;
    // Children are kept in stacking order: the last layer is the top one.
    QList<QWidget *> children;
    qsizetype top = -1;
    for (QObject *child : host->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow() || closing(widget))
            continue;
        if (isLayer(widget))
            top = children.size();
        children.append(widget);
    }
    const auto *root = qobject_cast<AppRoot *>(host);
    const QWidget *overlay = root ? root->loadingOverlay() : nullptr;
    for (qsizetype i = 0; i < children.size(); ++i) {
        QWidget *widget = children.at(i);
        if (widget == overlay)
            continue;
        // A floating message raised over the top layer (a result shown with its sheet) is
        // above it; anything else added later (a page built for a new width) lies beneath.
        const bool takesInput = top < 0 || i == top || (i > top && widget->property(kFloating).toBool());
        widget->setEnabled(takesInput);
        if (takesInput)
            continue;
        // A dialog opened there before the layer (an alert shown as the page came back) is a
        // window above them all, and disabling its parent would leave it open and dead.
        for (QWidget *inner : widget->findChildren<QWidget *>()) {
            if (inner->isWindow())
                inner->setEnabled(true);
        }
    }
}

} // namespace ModalLayers
