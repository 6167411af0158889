#pragma once

#include <QTableWidget>

// A table widget whose cell widgets (a row's switch and delete button, say) assistive
// technology reaches as the children of their cells (GridAccessible); Qt's own table
// interface lists the cells alone, so the widgets in them could not be found.
class CellWidgetTable : public QTableWidget
{
    Q_OBJECT

public:
    CellWidgetTable(int rows, int columns, QWidget *parent = nullptr);
};
