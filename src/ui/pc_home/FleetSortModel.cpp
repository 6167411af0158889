/*
 * Adds headers, alarm colours, ticks and a sort order on top of the data source without copying
 * its cells. Colours and sorting both hand the column's key and the cell's raw value to
 * FleetCellFormat, and the key comes from the source's header because this model's own header
 * holds display text. Ticks are not stored: data() asks the selection model, so a change of
 * selection has to be followed by checksChanged().
 */
#include "FleetSortModel.h"

#include <QColor>
#include <QFont>

#include "fleet/FleetCellFormat.h"
#include "fleet/PcTableDataSource.h"

namespace {

const QColor kAlarmColor(0xFF, 0x84, 0x25);

} // namespace

FleetSortModel::FleetSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A newly loaded page shows in the active order at once.
    setDynamicSortFilter(true);
}

void FleetSortModel::setColumns(const QList<GridColumns::Column> &columns)
{
    m_columns = columns;
    // The last section is inclusive, so with no columns the range would run from 0 to -1; that
    // case is skipped.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString FleetSortModel::keyOf(int sourceColumn) const
{
    if (!sourceModel())
        return {};
    // The data source names its columns by key.
    return sourceModel()->headerData(sourceColumn, Qt::Horizontal, Qt::DisplayRole).toString();
}

void FleetSortModel::setCheckColumn(int column, const QItemSelectionModel *selection)
{
    m_checkColumn = column;
    m_selection = selection;
}

// `rows` are row numbers in the sorted list, not in the source.
void FleetSortModel::checksChanged(const QList<int> &rows)
{
    if (m_checkColumn < 0 || m_checkColumn >= columnCount())
        return;
    for (const int row : rows) {
        const QModelIndex cell = index(row, m_checkColumn);
        emit dataChanged(cell, cell, {Qt::CheckStateRole});
    }
}

Qt::ItemFlags FleetSortModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    if (index.isValid() && index.column() == m_checkColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant FleetSortModel::data(const QModelIndex &index, int role) const
{
    // The selection is asked with this model's row number, so it must count rows in the sorted
    // order too. Once the selection model is destroyed the tracked pointer is null and the base
    // class answers.
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == m_checkColumn && m_selection)
        return m_selection->isRowSelected(index.row(), {}) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::BackgroundRole && index.isValid()) {
        const QModelIndex source = mapToSource(index);
        if (FleetCellFormat::hasAlarm(keyOf(source.column()), source.data(PcTableDataSource::RawValueRole)))
            return kAlarmColor;
        return {};
    }
    if (role == Qt::ForegroundRole && index.isValid()) {
        const QModelIndex source = mapToSource(index);
        // Dark text stays readable on the orange in both themes.
        if (FleetCellFormat::hasAlarm(keyOf(source.column()), source.data(PcTableDataSource::RawValueRole)))
            return QColor(Qt::black);
        return {};
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant FleetSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section without a column set for it falls back to the source's header, which is the bare
    // key.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QSortFilterProxyModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).header;
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

bool FleetSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The proxy passes source indexes here, so their columns go to keyOf() without mapping.
    return FleetCellFormat::compareCells(keyOf(left.column()), left.data(PcTableDataSource::RawValueRole),
                                         right.data(PcTableDataSource::RawValueRole))
        < 0;
}
