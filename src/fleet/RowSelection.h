#pragma once

#include "fleet/GridRow.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The selected rows of the fleet grid, keyed by record id, in the order of selection. It
// spans pages: rows stay selected while other pages are shown.
class RowSelection
{
public:
    bool contains(qint64 id) const { return m_rows.contains(id); }
    bool isEmpty() const { return m_order.isEmpty(); }
    qsizetype size() const { return m_order.size(); }
    // An id already present keeps its first row.
    void insert(qint64 id, const GridRow &row);
    void remove(qint64 id);
    void clear();

    // The rows in the order of selection.
    QList<GridRow> rows() const;
    const QList<qint64> &ids() const { return m_order; }
    // The rows' addresses in the order of selection, without an alarm suffix.
    QStringList addresses() const;

private:
    QList<qint64> m_order;
    QHash<qint64, GridRow> m_rows;
};
