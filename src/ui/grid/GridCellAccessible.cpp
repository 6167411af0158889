#include "FleetGridCellAccessible.h"

#include "ui/pc_home/FleetGridAccessible.h"
#include "ui/pc_home/FleetGridView.h"

#include <QItemSelectionModel>
#include <QWidget>
#include <QWindow>

FleetGridCellAccessible::FleetGridCellAccessible(FleetGridView *view, const QModelIndex &index)
    : m_view(view)
    , m_index(index)
{
}

bool FleetGridCellAccessible::isValid() const
{
    return m_view && m_index.isValid();
}

QWindow *FleetGridCellAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *FleetGridCellAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QAccessibleInterface *FleetGridCellAccessible::table() const
{
    return parent();
}

QString FleetGridCellAccessible::text(QAccessible::Text type) const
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

QRect FleetGridCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect cell = m_view->visualRect(m_index);
    return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

bool FleetGridCellAccessible::isSelected() const
{
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isRowSelected(m_index.row(), {});
}

QAccessible::State FleetGridCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.multiSelectable = true;
    state.selected = isSelected();
    if (m_index.flags() & Qt::ItemIsUserCheckable) {
        state.checkable = true;
        state.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
        state.invisible = true;
    return state;
}

void *FleetGridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

int FleetGridCellAccessible::columnIndex() const
{
    auto *grid = static_cast<FleetGridAccessible *>(parent());
    return grid && isValid() ? static_cast<int>(grid->shownColumns().indexOf(m_index.column())) : -1;
}

int FleetGridCellAccessible::rowIndex() const
{
    return isValid() ? m_index.row() : -1;
}

QStringList FleetGridCellAccessible::actionNames() const
{
    return {toggleAction()};
}

void FleetGridCellAccessible::doAction(const QString &actionName)
{
    auto *grid = static_cast<FleetGridAccessible *>(parent());
    if (actionName != toggleAction() || !grid)
        return;
    if (isSelected())
        grid->unselectRow(m_index.row());
    else
        grid->selectRow(m_index.row());
}
