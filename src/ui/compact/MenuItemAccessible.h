#pragma once

#include <QAccessible>
#include <QPointer>

class QAction;
class QMenu;

// An item of a menu whose shown text is not what assistive technology should read (the card
// menu keeps its Chinese labels in every language): named by its action's
// `accessibleNameProperty`, it presses as a click does: the menu closes and the item
// triggers.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The dynamic property of a QAction that names it and brings it this interface.
    static constexpr const char *accessibleNameProperty = "accessibleItemName";

    // For QAccessible::installFactory.
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MenuItemAccessible(QMenu *menu, QAction *action);

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};
