#pragma once

#include <QList>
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

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString keyOf(int sourceColumn) const;

    QList<GridColumns::Column> m_columns;
};
