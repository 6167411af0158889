/*
 * Stores the selected rows and signals every set, even an unchanged one.
 */
#include "DataGridController.h"

DataGridController::DataGridController(QObject *parent)
    : QObject(parent)
{
}

void DataGridController::setSelectedRows(const QList<GridRow> &rows)
{
    m_selectedRows = rows;
    emit selectedRowsChanged();
}
