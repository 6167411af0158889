#include "GridCellAccessible.h"

#include "ui/grid/GridAccessible.h"
#include "ui/grid/GridView.h"

#include <QItemSelectionModel>
#include <QWidget>
#include <QWindow>

GridCellAccessible::GridCellAccessible(GridView *view, const QModelIndex &index)
    : m_view(view)
    , m_index(index)
{
}

bool GridCellAccessible::isValid() const
{
    return m_view && m_index.isValid();
}

QWindow *GridCellAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *GridCellAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QAccessibleInterface *GridCellAccessible::table() const
{
    return parent();
}

QString GridCellAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return {};
    switch (type) {
    case QAccessible::Name:
    case QAccessible::Value:
        return m_index.data(Qt::DisplayRole).toString();
    case QAccessible::Description:
        return m_index.data(Qt::ToolTipRole).toString();
    default:
        return {};
    }
}

QRect GridCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect cell = m_view->visualRect(m_index);
    return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

bool GridCellAccessible::isSelected() const
{
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isRowSelected(m_index.row(), {});
}

QAccessible::State GridCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
    state.multiSelectable = state.selectable;
    state.selected = isSelected();
    if (m_index.flags() & Qt::ItemIsUserCheckable) {
        state.checkable = true;
        state.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
        state.invisible = true;
    return state;
}

void *GridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

int GridCellAccessible::columnIndex() const
{
    auto *grid = static_cast<GridAccessible *>(parent());
    return grid && isValid() ? static_cast<int>(grid->shownColumns().indexOf(m_index.column())) : -1;
}

int GridCellAccessible::rowIndex() const
{
    return isValid() ? m_index.row() : -1;
}

QStringList GridCellAccessible::actionNames() const
{
    QStringList names;
    if (!isValid())
        return names;
    if (m_view->selectionMode() != QAbstractItemView::NoSelection)
        names.append(toggleAction());
    if (m_view->pressesCells())
        names.append(pressAction());
    return names;
}

void GridCellAccessible::doAction(const QString &actionName)
{
    auto *grid = static_cast<GridAccessible *>(parent());
    if (!grid || !actionNames().contains(actionName))
        return;
    if (actionName == pressAction())
        m_view->pressCell(m_index);
    else if (isSelected())
        grid->unselectRow(m_index.row());
    else
        grid->selectRow(m_index.row());
}
