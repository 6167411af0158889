#pragma once

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// Accessibility switched on for the process as a screen reader's arrival switches it on:
// QAccessible::isActive() turns true, so the widgets send their accessibility events and a
// table's model changes reach its interface (modelChange). QAccessible::setActive() alone
// only tells the observers; on a platform without a bridge to a reader (offscreen) nothing
// turns it on. While it lives, the events go to `handler` when one is given (a reader that
// listens), or nowhere.
class ScreenReader
{
public:
    explicit ScreenReader(QAccessible::UpdateHandler handler = nullptr)
        : m_previous(QAccessible::installUpdateHandler(handler ? handler : [](QAccessibleEvent *) {}))
    {
        if (QPlatformAccessibility *platform = bridge())
            platform->setActive(true);
    }

    ~ScreenReader()
    {
        if (QPlatformAccessibility *platform = bridge())
            platform->setActive(false);
        QAccessible::installUpdateHandler(m_previous);
    }

    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

private:
    static QPlatformAccessibility *bridge()
    {
        QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
        return integration ? integration->accessibility() : nullptr;
    }

    QAccessible::UpdateHandler m_previous;
};
