/*
 * Divides a table's viewport width among its columns, once when attached and again on every
 * viewport resize. The object is a child of the table, so the table owns it and no caller has to
 * keep it. It filters the viewport's events rather than the table's, since the viewport is the
 * area the columns fill.
 */
#include "ColumnRatio.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

#include <numeric>

void ColumnRatio::apply(QTableWidget *table, QList<int> ratios)
{
    new ColumnRatio(table, std::move(ratios));
}

ColumnRatio::ColumnRatio(QTableWidget *table, QList<int> ratios)
    : QObject(table)
    , m_table(table)
    , m_ratios(std::move(ratios))
{
    // Fixed stops the user from dragging a column out of its ratio; setColumnWidth() still works
    // in this mode.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->viewport()->installEventFilter(this);
    resize(table);
}

QTableWidget *ColumnRatio::table() const
{
    // The viewport outlives the table's own destructor and still sends events then; the cast
    // fails from that moment, since the object is no longer a table.
    return qobject_cast<QTableWidget *>(m_table);
}

bool ColumnRatio::eventFilter(QObject *watched, QEvent *event)
{
    // Once the table is no longer whole the filter detaches itself; returning false lets the event
    // go on to the viewport.
    QTableWidget *whole = table();
    if (!whole) {
        watched->removeEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::Resize && watched == whole->viewport())
        resize(whole);
    return QObject::eventFilter(watched, event);
}

void ColumnRatio::resize(QTableWidget *table)
{
    // A zero sum would divide by zero below, so an empty or all-zero list leaves the widths alone.
    const int total = std::accumulate(m_ratios.cbegin(), m_ratios.cend(), 0);
    if (total <= 0)
        return;
    const int width = table->viewport()->width();
    // Stops at the shorter of the ratios and the columns. The division rounds down: 403 pixels at
    // 1 : 2 : 1 give 100, 201 and 100, leaving 2 unused.
    for (int column = 0; column < m_ratios.size() && column < table->columnCount(); ++column)
        table->setColumnWidth(column, width * m_ratios.at(column) / total);
}
