/*
 * Filters the window's events and keeps two flags: whether it counts as minimised, and whether it
 * has been without focus since. A close reads the first flag, and an activation clears it only
 * when the second is set.
 */
#include "MyWindowListener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

MyWindowListener::MyWindowListener(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void MyWindowListener::onWindowMinimize()
{
    // One minimise can arrive twice, from onWindowClose() and from the state change; only the
    // first samples the focus, so a recorded loss is not overwritten.
    if (!m_isMinimized)
        m_lostFocusSinceMinimize = !m_window->isActiveWindow();
    m_isMinimized = true;
}

void MyWindowListener::onWindowRestore()
{
    m_isMinimized = false;
}

bool MyWindowListener::onWindowClose()
{
    if (m_isMinimized) {
        // Queued, so the program quits after this close event has been handled.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }
    m_window->showMinimized();
    onWindowMinimize();
    return false;
}

bool MyWindowListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (!onWindowClose()) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::WindowStateChange:
        if (m_window->windowState() & Qt::WindowMinimized)
            onWindowMinimize();
        break;
    case QEvent::WindowDeactivate:
        if (m_isMinimized)
            m_lostFocusSinceMinimize = true;
        break;
    case QEvent::WindowActivate:
        if (m_isMinimized && m_lostFocusSinceMinimize)
            onWindowRestore();
        break;
    default:
        break;
    }
    return false;
}
