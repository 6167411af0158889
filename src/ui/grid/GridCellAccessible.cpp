/*
 * Answers for one cell from no more than a guarded view pointer, a row and a model column, working
 * the rest out at each call. index() is the base: it turns the stored place into a current model
 * index, and an invalid one makes the cell report itself invalid and its answers empty. grid()
 * leads back to the table's interface, which supplies the column's on-screen position and carries
 * out the selection actions. What actionNames() offers is also what doAction() accepts.
 */
#include "GridCellAccessible.h"

#include "ui/grid/GridAccessible.h"
#include "ui/grid/GridView.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QWidget>
#include <QWindow>

GridCellAccessible::GridCellAccessible(QTableView *view, int row, int column)
    : m_view(view)
    , m_row(row)
    , m_column(column)
{
}

// Built anew at each call, because a plain QModelIndex must not be kept across changes of the
// model.
QModelIndex GridCellAccessible::index() const
{
    return m_view && m_view->model() ? m_view->model()->index(m_row, m_column) : QModelIndex();
}

bool GridCellAccessible::isValid() const
{
    return index().isValid();
}

GridAccessible *GridCellAccessible::grid() const
{
    // The cast relies on the view's registered interface being the GridAccessible that makes these
    // cells for it.
    return m_view ? static_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(m_view.data())) : nullptr;
}

QWidget *GridCellAccessible::cellWidget() const
{
    const QModelIndex here = index();
    // A valid index implies that the view is still there, so it needs no check of its own here or
    // in the methods below.
    return here.isValid() ? m_view->indexWidget(here) : nullptr;
}

QWindow *GridCellAccessible::window() const
{
    // The handle is nullptr until the window has been created natively.
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *GridCellAccessible::parent() const
{
    return grid();
}

QAccessibleInterface *GridCellAccessible::table() const
{
    return parent();
}

int GridCellAccessible::childCount() const
{
    return cellWidget() ? 1 : 0;
}

QAccessibleInterface *GridCellAccessible::child(int index) const
{
    QWidget *widget = index == 0 ? cellWidget() : nullptr;
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

int GridCellAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    QWidget *widget = cellWidget();
    return widget && child && child->object() == widget ? 0 : -1;
}

QAccessibleInterface *GridCellAccessible::childAt(int x, int y) const
{
    QAccessibleInterface *held = child(0);
    // Both the widget's rectangle and the point are in screen coordinates.
    return held && held->rect().contains(x, y) ? held : nullptr;
}

QString GridCellAccessible::text(QAccessible::Text type) const
{
    const QModelIndex here = index();
    if (!here.isValid())
        return {};
    switch (type) {
    case QAccessible::Name: {
        // A cell whose widget draws its text names it through the item (a label in the cell).
        const QString spoken = here.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? here.data(Qt::DisplayRole).toString() : spoken;
    }
    case QAccessible::Value:
        return here.data(Qt::DisplayRole).toString();
    case QAccessible::Description:
        return here.data(Qt::ToolTipRole).toString();
    default:
        return {};
    }
}

QRect GridCellAccessible::rect() const
{
    const QModelIndex here = index();
    if (!here.isValid())
        return {};
    // visualRect() is relative to the viewport, so the corner is mapped from there and not from
    // the view, whose headers would shift it. A cell scrolled out of view still gets its
    // rectangle; state() marks it invisible.
    const QRect cell = m_view->visualRect(here);
    return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

bool GridCellAccessible::isSelected() const
{
    // Selection belongs to the row, so the cells of one row all give the same answer.
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isRowSelected(m_row, {});
}

QAccessible::State GridCellAccessible::state() const
{
    QAccessible::State state;
    const QModelIndex here = index();
    if (!here.isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
    state.multiSelectable = state.selectable;
    state.selected = isSelected();
    // Only a cell whose model item can be ticked reports a check state. A partly checked item
    // counts as checkable but not checked.
    if (here.flags() & Qt::ItemIsUserCheckable) {
        state.checkable = true;
        state.checked = here.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // A view that is not shown (its page covered by another) shows none of its cells.
    if (!m_view->isVisible() || !m_view->viewport()->rect().intersects(m_view->visualRect(here)))
        state.invisible = true;
    // Under a sheet or a dialog the view is disabled, and so is each cell.
    state.disabled = !m_view->isEnabled();
    return state;
}

void *GridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each interface is a separate base with its own address inside the object, so the cast must
    // happen before the type is lost in the void pointer.
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

int GridCellAccessible::columnIndex() const
{
    GridAccessible *table = grid();
    // The stored model column stays the same while its position changes as columns are moved or
    // hidden; a hidden column gives -1.
    return table && isValid() ? static_cast<int>(table->shownColumns().indexOf(m_column)) : -1;
}

int GridCellAccessible::rowIndex() const
{
    return isValid() ? m_row : -1;
}

QStringList GridCellAccessible::actionNames() const
{
    QStringList names;
    GridAccessible *table = grid();
    // A view that is disabled or not shown offers no actions, and so doAction() refuses them as
    // well.
    if (!isValid() || !table || !table->takesInput())
        return names;
    if (m_view->selectionMode() != QAbstractItemView::NoSelection)
        names.append(toggleAction());
    if (auto *gridView = qobject_cast<GridView *>(m_view.data()); gridView && gridView->pressesCells())
        names.append(pressAction());
    return names;
}

void GridCellAccessible::doAction(const QString &actionName)
{
    GridAccessible *table = grid();
    // The list is made afresh, so an action read earlier is refused if the view has stopped taking
    // input since.
    if (!table || !actionNames().contains(actionName))
        return;
    // The press is listed only when the view is a GridView, so gridView() is not nullptr here. The
    // toggle instead goes through the table, which checks selectionAllowed() before it changes the
    // row.
    if (actionName == pressAction())
        table->gridView()->pressCell(index());
    else if (isSelected())
        table->unselectRow(m_row);
    else
        table->selectRow(m_row);
}
