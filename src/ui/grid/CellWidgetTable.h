#pragma once

#include <QTableWidget>

// A table widget whose cell widgets (a row's switch and delete button, say) assistive
// technology reaches as the children of their cells (GridAccessible), and whose cells say
// they are disabled while the table is (beneath a sheet or a dialog). Qt's own table
// interface lists the cells alone, so the widgets in them could not be found, and its cells
// always report themselves enabled.
class CellWidgetTable : public QTableWidget
{
    Q_OBJECT

public:
    CellWidgetTable(int rows, int columns, QWidget *parent = nullptr);
};
