#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

// The table the settings panels share: a header of translated titles in the ratio
// 1 : 2 : 1, whole-row selection, no editing, the last column holding each row's actions.
class SettingTable
{
public:
    SettingTable() = delete;

    static QTableWidget *make(const QStringList &titleKeys, int rows, QWidget *parent);
    // A one-line text cell with the whole text as its tooltip.
    static void setText(QTableWidget *table, int row, int column, const QString &text);
};
