/*
 * Gives a menu action its own accessible interface, with a name that can differ from the text on
 * screen. Qt asks factory() for one per object; the interface then answers from the live menu and
 * action. Both are held by guarded pointers, so it turns invalid once either is gone.
 */
#include "MenuItemAccessible.h"

#include <QAction>
#include <QMenu>
#include <QWindow>

MenuItemAccessible::MenuItemAccessible(QMenu *menu, QAction *action)
    : m_menu(menu)
    , m_action(action)
{
}

QAccessibleInterface *MenuItemAccessible::factory(const QString &className, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    // Null leaves the object to other factories. The name property must be set before the
    // interface is asked for, and the action's parent must be the menu, since geometry and
    // visibility come from it.
    if (className != QLatin1String("QAction") || !action || !action->property(accessibleNameProperty).isValid())
        return nullptr;
    auto *menu = qobject_cast<QMenu *>(action->parent());
    return menu ? new MenuItemAccessible(menu, action) : nullptr;
}

bool MenuItemAccessible::isValid() const
{
    return m_menu && m_action;
}

QObject *MenuItemAccessible::object() const
{
    return m_action;
}

QWindow *MenuItemAccessible::window() const
{
    return m_menu ? m_menu->windowHandle() : nullptr;
}

QAccessibleInterface *MenuItemAccessible::parent() const
{
    return m_menu ? QAccessible::queryAccessibleInterface(m_menu.data()) : nullptr;
}

QString MenuItemAccessible::text(QAccessible::Text type) const
{
    if (!isValid() || type != QAccessible::Name)
        return {};
    return m_action->property(accessibleNameProperty).toString();
}

QRect MenuItemAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect item = m_menu->actionGeometry(m_action);
    // actionGeometry() is relative to the menu, while accessibility rectangles are in screen
    // coordinates.
    return QRect(m_menu->mapToGlobal(item.topLeft()), item.size());
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.focused = m_menu->activeAction() == m_action;
    state.disabled = !m_action->isEnabled();
    state.invisible = !m_menu->isVisible() || !m_action->isVisible();
    return state;
}

void *MenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList MenuItemAccessible::actionNames() const
{
    return {pressAction()};
}

void MenuItemAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !isValid() || !m_action->isEnabled())
        return;
    // As a click: the menu goes first, then the item acts.
    const QPointer<QAction> action = m_action;
    // Closing may destroy the menu together with the actions it owns, so the local guarded copy is
    // tested before the trigger.
    m_menu->close();
    if (action)
        action->trigger();
}
