/*
 * Presents a table view to assistive technology as rows and shown columns. Column numbers from
 * outside are positions among shownColumns(); cellAt() turns them into model columns and caches
 * each cell under its row and model column, so moving or hiding a column leaves the cache usable.
 * Child numbers run row by row over the shown columns. Selection changes go to the view's
 * selection model once selectionAllowed() agrees. The cache holds ids registered with QAccessible,
 * which modelChange() releases when their place is gone.
 */
#include "GridAccessible.h"

#include "ui/grid/CellWidgetTable.h"
#include "ui/grid/GridCellAccessible.h"
#include "ui/grid/GridView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

// Row in the high 32 bits, column in the low ones: row 2, column 3 gives 0x200000003. The step
// through quint32 keeps a negative column from spreading its sign over the row.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

} // namespace

GridAccessible::GridAccessible(QTableView *view)
    : QAccessibleWidget(view, QAccessible::Table)
{
    // Cells past the model's end after a reload, a sort or removed rows are let go when the
    // view reports the change (modelChange); until then they report themselves invalid. (A
    // connection to the model's own signals would outlive this interface where the view owns
    // its model and resets it while it is destroyed.)
}

void GridAccessible::installFactory()
{
    // The initialiser of a function static runs on the first call alone, however many views are
    // constructed.
    static const bool installed = [] {
        QAccessible::installFactory(&GridAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *GridAccessible::factory(const QString &className, QObject *object)
{
    // Asked once for each class the object's own derives from, its own first.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // The casts accept derived classes too, so a subclass of GridView is answered under its own
    // class name, before the names of its bases are tried.
    if (auto *view = qobject_cast<GridView *>(object))
        return new GridAccessible(view);
    if (auto *table = qobject_cast<CellWidgetTable *>(object))
        return new GridAccessible(table);
    return nullptr;
}

QTableView *GridAccessible::view() const
{
    // The cast holds because the constructor accepts nothing but a QTableView.
    return static_cast<QTableView *>(widget());
}

GridView *GridAccessible::gridView() const
{
    return qobject_cast<GridView *>(widget());
}

bool GridAccessible::selectionAllowed() const
{
    // What the mouse cannot reach (a view under a sheet or a dialog, or not shown) is not
    // ticked through the table either.
    if (!takesInput())
        return false;
    // A grid view may add a rule of its own to the selection mode; a cell widget table has the
    // mode alone.
    if (GridView *grid = gridView())
        return grid->selectionAllowed();
    return view()->selectionMode() != QAbstractItemView::NoSelection;
}

bool GridAccessible::takesInput() const
{
    return view()->isEnabled() && view()->isVisible();
}

QList<int> GridAccessible::shownColumns() const
{
    QList<int> columns;
    const QHeaderView *header = view()->horizontalHeader();
    // Walks the header by screen position and collects model columns. With model columns 0 to 3,
    // column 3 dragged to the front and column 1 hidden, the result is 3, 0, 2.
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

// Takes a position among the shown columns, not a model column, and gives nullptr for a place
// outside the table.
QAccessibleInterface *GridAccessible::cellAt(int row, int column) const
{
    const QList<int> columns = shownColumns();
    if (!view()->model() || row < 0 || row >= rowCount() || column < 0 || column >= columns.size())
        return nullptr;
    const int modelColumn = columns.at(column);
    const quint64 key = cellKey(row, modelColumn);
    // An id whose interface has been deleted finds nothing; a new cell is then made and its id
    // replaces the stale one under the same key.
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd()) {
        if (QAccessibleInterface *cell = QAccessible::accessibleInterface(found.value()))
            return cell;
    }
    auto *cell = new GridCellAccessible(view(), row, modelColumn);
    // Registering hands the cell to QAccessible, which owns it until deleteAccessibleInterface()
    // is called with this id.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *GridAccessible::child(int index) const
{
    const int columns = columnCount();
    // Without shown columns the division below would be by zero.
    if (columns == 0 || index < 0)
        return nullptr;
    // With 4 shown columns, child 9 is row 2, column 1, and indexOfChild() makes 9 of that again.
    // A row past the end is refused by cellAt().
    return cellAt(index / columns, index % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const QAccessibleTableCellInterface *cell = child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
    // A cell of another table is refused, as its row and column would number a different cell
    // here.
    if (!cell || child->parent() != this)
        return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface *GridAccessible::childAt(int x, int y) const
{
    // The position comes in screen coordinates, while indexAt() expects those of the viewport,
    // which leaves out the headers.
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(point);
    if (!index.isValid())
        return nullptr;
    // The index carries a model column, but cellAt() wants the position among the shown ones.
    const qsizetype column = shownColumns().indexOf(index.column());
    return column < 0 ? nullptr : cellAt(index.row(), static_cast<int>(column));
}

void *GridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a bare void pointer, so it must already point at the table interface base,
    // whose address differs from that of the object's first base.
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
    // Rows are announced from 1: row 0 is "1".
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
    // The selection model lists rows by its selection ranges, not from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int GridAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int GridAccessible::selectedCellCount() const
{
    // Selection counts in whole rows: 2 selected rows with 4 shown columns make 8 cells, as many
    // as selectedCells() lists.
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
    if (!view()->model() || !view()->selectionModel() || !selectionAllowed() || row < 0 || row >= rowCount())
        return false;
    // The Rows flag widens the index in column 0 to the whole row, so it does not matter whether
    // that column is shown. Select without Clear leaves other selected rows as they are.
    view()->selectionModel()->select(view()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool GridAccessible::unselectRow(int row)
{
    if (!view()->model() || !view()->selectionModel() || !selectionAllowed() || row < 0 || row >= rowCount())
        return false;
    // Takes away this row alone; the rest of the selection stays.
    view()->selectionModel()->select(view()->model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Changed data is read from the cells' places when asked: nothing to let go.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetCellsPastTheEnd();
}

// Compares with the model's own columns, not the shown ones, so cells of a hidden column are kept
// for when it returns. After a reload from 500 rows to 20, cells of row 20 and beyond go; without
// a model all go.
void GridAccessible::forgetCellsPastTheEnd() const
{
    const QAbstractItemModel *model = view()->model();
    const int rows = model ? model->rowCount() : 0;
    const int columns = model ? model->columnCount() : 0;
    for (auto cell = m_cells.begin(); cell != m_cells.end();) {
        // Undoes cellKey(): the high half is the row, the low half the column.
        const int row = int(cell.key() >> 32);
        const int column = int(cell.key() & 0xffffffffu);
        if (row < rows && column < columns) {
            ++cell;
            continue;
        }
        // The id is needed to delete the interface, so this comes before the entry is erased.
        // erase() returns the next entry, which is why only kept cells advance the iterator.
        QAccessible::deleteAccessibleInterface(cell.value());
        cell = m_cells.erase(cell);
    }
}
