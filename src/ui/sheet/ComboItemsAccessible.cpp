/*
 * Replaces the accessible interface of the list inside a drop-down with one whose children read
 * the drop-down's own model and state. The factory accepts a list only if a QComboBox is among its
 * ancestors. child() makes the item for a row on first request, registers it with QAccessible and
 * keeps its id, so that later requests and indexOfChild() find the same item. An item's toggle
 * changes just the list's selection; the handler connected by ComboChoice::follow() makes a choice
 * of it.
 */
#include "ComboItemsAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPointer>

namespace {

// The drop-down whose popup holds `list`.
QComboBox *owningBox(const QWidget *list)
{
    // The list sits in the popup's container, not directly in the drop-down, so the search climbs
    // through all ancestors.
    for (QObject *up = list->parent(); up; up = up->parent()) {
        if (auto *box = qobject_cast<QComboBox *>(up))
            return box;
    }
    return nullptr;
}

// One entry, known by its row number alone: text, flags and state are read afresh at each call. If
// an entry is inserted above, the same object then speaks for whatever stands at its row.
class ComboItem final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ComboItem(QAbstractItemView *list, QComboBox *box, int row)
        : m_list(list)
        , m_box(box)
        , m_row(row)
    {
    }

    // A client can hold an item after the widgets are destroyed or the entries are cut down. The
    // QPointers then read null, or the row is past the count, and the other methods check this
    // before using either widget.
    bool isValid() const override { return m_list && m_box && m_row < m_box->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_box ? m_box->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text type) const override
    {
        if (!isValid() || (type != QAccessible::Name && type != QAccessible::Value))
            return {};
        // Name and Value get the same answer. Text the model gives for assistive technology wins
        // over the displayed text.
        const QModelIndex here = index();
        const QString spoken = here.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? here.data(Qt::DisplayRole).toString() : spoken;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Closed, the list is not on screen: the item stands where the drop-down shows it.
        if (!m_list->isVisible())
            return QRect(m_box->mapToGlobal(QPoint(0, 0)), m_box->size());
        const QRect cell = m_list->visualRect(index());
        // visualRect() is in viewport coordinates, so the viewport does the mapping, not the list,
        // whose frame would shift the result.
        return QRect(m_list->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = m_row == m_box->currentIndex();
        // Either the whole drop-down or the single entry can be disabled.
        state.disabled = !m_box->isEnabled() || !(index().flags() & Qt::ItemIsEnabled);
        state.invisible = !m_box->isVisible();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return takesChoice() ? QStringList{toggleAction()} : QStringList{};
    }

    void doAction(const QString &actionName) override
    {
        // The state may have changed since the action names were read, so it is checked again.
        // Selecting the row alone causes the selection change that ComboChoice acts on.
        if (actionName == toggleAction() && takesChoice())
            m_list->selectionModel()->select(index(), QItemSelectionModel::ClearAndSelect);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Column and root are the drop-down's own, so a model with several columns or a nested root
    // still gives the entry the drop-down shows.
    QModelIndex index() const { return m_box->model()->index(m_row, m_box->modelColumn(), m_box->rootModelIndex()); }

    // Whether a click could choose the item now.
    bool takesChoice() const
    {
        // The selection model is checked too, as doAction() uses it without a test of its own.
        return isValid() && m_box->isEnabled() && m_box->isVisible() && (index().flags() & Qt::ItemIsEnabled)
               && m_list->selectionModel();
    }

    QPointer<QAbstractItemView> m_list;
    QPointer<QComboBox> m_box;
    int m_row;
};

} // namespace

ComboItemsAccessible::ComboItemsAccessible(QWidget *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

void ComboItemsAccessible::installFactory()
{
    // The initialiser of a local static runs once, so a call for each drop-down still installs a
    // single factory.
    static const bool installed = [] {
        QAccessible::installFactory(&ComboItemsAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *ComboItemsAccessible::factory(const QString &className, QObject *object)
{
    // The list a drop-down makes for itself, in the popup the drop-down owns.
    if (className != QLatin1String("QComboBoxListView"))
        return nullptr;
    // QComboBoxListView is private to Qt: it is recognised by name and handled through its public
    // base classes.
    auto *list = static_cast<QWidget *>(object);
    return owningBox(list) ? new ComboItemsAccessible(list) : nullptr;
}

QComboBox *ComboItemsAccessible::box() const
{
    return owningBox(widget());
}

int ComboItemsAccessible::childCount() const
{
    const QComboBox *owner = box();
    return owner ? owner->count() : 0;
}

QAccessibleInterface *ComboItemsAccessible::child(int index) const
{
    QComboBox *owner = box();
    if (!owner || index < 0 || index >= owner->count())
        return nullptr;
    // An id can outlast its interface. The lookup then gives null, and a new item takes over the
    // row's entry.
    if (const auto found = m_items.constFind(index); found != m_items.constEnd()) {
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(found.value()))
            return item;
    }
    auto *item = new ComboItem(static_cast<QAbstractItemView *>(widget()), owner, index);
    // Registering puts the item in QAccessible's care; only its id is kept here.
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int ComboItemsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessible::Id id = child ? QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)) : 0;
    for (auto item = m_items.cbegin(); item != m_items.cend(); ++item) {
        if (item.value() == id)
            return item.key();
    }
    return -1;
}

QAccessibleInterface *ComboItemsAccessible::childAt(int x, int y) const
{
    auto *list = static_cast<QAbstractItemView *>(widget());
    // indexAt() expects viewport coordinates. A point that meets no entry gives an invalid index,
    // and so no child.
    const QModelIndex index = list->indexAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessible::State ComboItemsAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (const QComboBox *owner = box()) {
        // The drop-down can only add to these flags: what the list widget already reports as
        // disabled or invisible stays so.
        state.disabled = state.disabled || !owner->isEnabled();
        state.invisible = state.invisible || !owner->isVisible();
    }
    return state;
}
