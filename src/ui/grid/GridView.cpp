#include "GridView.h"

#include "ui/grid/GridAccessible.h"

#include <QHeaderView>
#include <QItemSelectionModel>

GridView::GridView(QWidget *parent)
    : QTableView(parent)
{
    GridAccessible::installFactory();
    // Columns are sized from the rows in view: Qt would also measure up to a thousand rows
    // beyond them, every cell of a 500-row page at each reload.
    verticalHeader()->setResizeContentsPrecision(0);
}

bool GridView::selectionAllowed() const
{
    return selectionMode() != QAbstractItemView::NoSelection && (!m_selectionAllowed || m_selectionAllowed());
}

void GridView::pressCell(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != model())
        return;
    if (selectionAllowed() && selectionModel()) {
        const bool selected = selectionModel()->isRowSelected(index.row(), {});
        selectionModel()->select(index, (selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select)
                                            | QItemSelectionModel::Rows);
    }
    emit clicked(index);
}

void GridView::announce(QAccessible::Event type, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    auto *table = dynamic_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(this));
    const qsizetype column = table ? table->shownColumns().indexOf(index.column()) : -1;
    // A cell of a column this view does not show has no interface here.
    if (column < 0)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(index.row() * table->columnCount() + static_cast<int>(column));
    QAccessible::updateAccessibility(&event);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (QAccessible::isActive())
        announce(QAccessible::Focus, current);
    // QTableView's own would announce the cell in its numbering.
    QAbstractItemView::currentChanged(current, previous);
}

void GridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        announce(QAccessible::SelectionAdd, selected.indexes().value(0));
        announce(QAccessible::SelectionRemove, deselected.indexes().value(0));
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
