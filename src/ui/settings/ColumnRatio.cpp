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
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->viewport()->installEventFilter(this);
    resize();
}

bool ColumnRatio::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        resize();
    return QObject::eventFilter(watched, event);
}

void ColumnRatio::resize()
{
    const int total = std::accumulate(m_ratios.cbegin(), m_ratios.cend(), 0);
    if (total <= 0)
        return;
    const int width = m_table->viewport()->width();
    for (int column = 0; column < m_ratios.size() && column < m_table->columnCount(); ++column)
        m_table->setColumnWidth(column, width * m_ratios.at(column) / total);
}
