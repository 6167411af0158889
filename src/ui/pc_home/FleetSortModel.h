#pragma once

#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

#include "fleet/GridColumns.h"

// The grid's display list over the data source: the headers of the controller's columns,
// the alarm colour of an address, and sorting by the cells' raw values with the fleet
// table's comparison. Only the display list is reordered; the source keeps the store's
// order.
class FleetSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FleetSortModel(QObject *parent = nullptr);

    // One per source column, in the column order.
    void setColumns(const QList<GridColumns::Column> &columns);
    const QList<GridColumns::Column> &columns() const { return m_columns; }

    // The row's tick for assistive technology: the column `column` reports a check state that
    // is the row's selection in `selection` (the check column itself is a header, which
    // assistive technology cannot tick).
    void setCheckColumn(int column, const QItemSelectionModel *selection);
    // Tells the views that these rows' ticks changed.
    void checksChanged(const QList<int> &rows);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString keyOf(int sourceColumn) const;

    QList<GridColumns::Column> m_columns;
    int m_checkColumn = -1;
    QPointer<const QItemSelectionModel> m_selection;
};
