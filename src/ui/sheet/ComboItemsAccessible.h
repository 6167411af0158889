#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QComboBox;

// A drop-down's list as assistive technology sees it, open or closed: one item per entry,
// named by its text, selected while it is the drop-down's current one, and taking the
// drop-down's state: beneath a sheet or a dialog, or on a page the window does not show, the
// drop-down is disabled or hidden and so is every item. (Qt's own items report themselves
// enabled whatever the drop-down's state.) An item's toggle selects it in the list, which
// chooses it (ComboChoice) while the drop-down takes input.
class ComboItemsAccessible : public QAccessibleWidget
{
public:
    // Installs the factory (once) that gives every drop-down's list this interface.
    static void installFactory();

    QComboBox *box() const;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessible::State state() const override;

private:
    explicit ComboItemsAccessible(QWidget *list);
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    // Items by row.
    mutable QHash<int, QAccessible::Id> m_items;
};
