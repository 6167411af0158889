#include "AppRoot.h"

#include "ui/app/Navigator.h"
#include "ui/loading/LoadingOverlay.h"

#include <QChildEvent>
#include <QTimer>

AppRoot::AppRoot(QWidget *parent)
    : QWidget(parent)
    , m_navigator(new Navigator(this))
    , m_loading(new LoadingOverlay(this))
{
    setObjectName(QStringLiteral("appRoot"));
    m_loading->raise();
}

AppRoot *AppRoot::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *root = qobject_cast<AppRoot *>(const_cast<QWidget *>(w)))
            return root;
    }
    // The window itself, or a widget beside the root in it.
    return widget ? widget->window()->findChild<AppRoot *>() : nullptr;
}

void AppRoot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QObject *child : children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            w->setGeometry(rect());
    }
}

void AppRoot::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // A layer added later (a sheet) covers the area too, under the loading overlay.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *w = qobject_cast<QWidget *>(event->child()); w && !w->isWindow()) {
            w->setGeometry(rect());
            if (m_loading && w != m_loading)
                m_loading->raise();
        }
    }
}
