#pragma once

#include <QStringList>

class QTableWidget;
class QToolButton;
class QWidget;

// The table the settings panels share: a header of translated titles with column widths
// in a ratio (1 : 2 : 1 unless given), no editing, the last column holding each row's
// actions.
class SettingTable
{
public:
    SettingTable() = delete;

    // One ratio per column: a second ratio laid over the first would push the last column
    // past the table's edge.
    static QTableWidget *make(const QStringList &titleKeys, int rows, QWidget *parent, const QList<int> &ratios = {1, 2, 1});
    // A one-line text cell with the whole text as its tooltip.
    static void setText(QTableWidget *table, int row, int column, const QString &text);
    // A row's delete button: the cross in the theme's error colour, named for assistive
    // technology.
    static QToolButton *deleteButton(const QString &objectName, QWidget *parent);
};
