#include "GridAccessible.h"

#include "ui/grid/GridCellAccessible.h"
#include "ui/grid/GridView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

GridAccessible::GridAccessible(GridView *view)
    : QAccessibleWidget(view, QAccessible::Table)
{
    // A reload or a sort moves the rows under the cells: they are made again when asked for.
    // (A cell left over from a view that went reports itself invalid.)
    if (QAbstractItemModel *model = view->model()) {
        QObject::connect(model, &QAbstractItemModel::modelReset, view, [this] { forgetCells(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view, [this] { forgetCells(); });
    }
}

QAccessibleInterface *GridAccessible::factory(const QString &className, QObject *object)
{
    // Asked once for each class the object's own derives from, its own first.
    auto *view = qobject_cast<GridView *>(object);
    if (view && className == QLatin1String(object->metaObject()->className()))
        return new GridAccessible(view);
    return nullptr;
}

GridView *GridAccessible::view() const
{
    return static_cast<GridView *>(widget());
}

QList<int> GridAccessible::shownColumns() const
{
    QList<int> columns;
    const QHeaderView *header = view()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

int GridAccessible::columnCount() const
{
    return static_cast<int>(shownColumns().size());
}

int GridAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

int GridAccessible::childCount() const
{
    return rowCount() * columnCount();
}

QAccessibleInterface *GridAccessible::cellAt(int row, int column) const
{
    const QList<int> columns = shownColumns();
    if (!view()->model() || row < 0 || row >= rowCount() || column < 0 || column >= columns.size())
        return nullptr;
    const QPersistentModelIndex index(view()->model()->index(row, columns.at(column)));
    if (const auto found = m_cells.constFind(index); found != m_cells.constEnd()) {
        if (QAccessibleInterface *cell = QAccessible::accessibleInterface(found.value()))
            return cell;
    }
    auto *cell = new GridCellAccessible(view(), index);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *GridAccessible::child(int index) const
{
    const int columns = columnCount();
    if (columns == 0 || index < 0)
        return nullptr;
    return cellAt(index / columns, index % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessibleTableCellInterface *cell = child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
    if (!cell || child->parent() != this)
        return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface *GridAccessible::childAt(int x, int y) const
{
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(point);
    if (!index.isValid())
        return nullptr;
    const qsizetype column = shownColumns().indexOf(index.column());
    return column < 0 ? nullptr : cellAt(index.row(), static_cast<int>(column));
}

void *GridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString GridAccessible::columnDescription(int column) const
{
    const QList<int> columns = shownColumns();
    if (!view()->model() || column < 0 || column >= columns.size())
        return {};
    return view()->model()->headerData(columns.at(column), Qt::Horizontal).toString();
}

QString GridAccessible::rowDescription(int row) const
{
    return QString::number(row + 1);
}

bool GridAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
}

QList<int> GridAccessible::selectedRows() const
{
    QList<int> rows;
    if (!view()->selectionModel())
        return rows;
    for (const QModelIndex &index : view()->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int GridAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int GridAccessible::selectedCellCount() const
{
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> GridAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    const int columns = columnCount();
    for (const int row : selectedRows()) {
        for (int column = 0; column < columns; ++column)
            cells.append(cellAt(row, column));
    }
    return cells;
}

bool GridAccessible::selectRow(int row)
{
    if (!view()->model() || !view()->selectionModel() || !view()->selectionAllowed() || row < 0 || row >= rowCount())
        return false;
    view()->selectionModel()->select(view()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool GridAccessible::unselectRow(int row)
{
    if (!view()->model() || !view()->selectionModel() || !view()->selectionAllowed() || row < 0 || row >= rowCount())
        return false;
    view()->selectionModel()->select(view()->model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent *)
{
    // Cells are made again when asked for; the old ones would point at moved indexes.
    forgetCells();
}

void GridAccessible::forgetCells() const
{
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}
