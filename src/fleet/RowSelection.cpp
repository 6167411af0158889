/*
 * Keeps the selection as a list of ids for the order and a hash for the rows; both must always
 * hold the same ids.
 */
#include "RowSelection.h"

void RowSelection::insert(qint64 id, const GridRow &row)
{
    if (m_rows.contains(id))
        return;
    m_order.append(id);
    m_rows.insert(id, row);
}

void RowSelection::remove(qint64 id)
{
    // Only an id found in the hash costs a search through the list.
    if (m_rows.remove(id) > 0)
        m_order.removeOne(id);
}

void RowSelection::clear()
{
    m_order.clear();
    m_rows.clear();
}

QList<GridRow> RowSelection::rows() const
{
    QList<GridRow> rows;
    rows.reserve(m_order.size());
    for (qint64 id : m_order)
        rows.append(m_rows.value(id));
    return rows;
}

QStringList RowSelection::addresses() const
{
    QStringList addresses;
    addresses.reserve(m_order.size());
    for (qint64 id : m_order)
        addresses.append(GridRow::bareAddress(m_rows.value(id).text(u"ip")));
    return addresses;
}
