#pragma once

#include "fleet/GridRow.h"

#include <QList>
#include <QObject>

// Which rows of the page on screen the grid shows as selected. The controller sets them
// after every reload; the grid's view applies them to its own selection.
class DataGridController : public QObject
{
    Q_OBJECT

public:
    explicit DataGridController(QObject *parent = nullptr);

    const QList<GridRow> &selectedRows() const { return m_selectedRows; }
    void setSelectedRows(const QList<GridRow> &rows);

signals:
    void selectedRowsChanged();

private:
    QList<GridRow> m_selectedRows;
};
