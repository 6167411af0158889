/*
 * Constructing a table here also makes sure the accessibility factory is installed.
 */
#include "CellWidgetTable.h"

#include "ui/grid/GridAccessible.h"

CellWidgetTable::CellWidgetTable(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    GridAccessible::installFactory();
}
