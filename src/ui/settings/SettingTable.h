#pragma once

#include <QList>
#include <QStringList>

#include <functional>

class QTableWidget;
class QWidget;

// The table the settings panels share: a header of translated titles in the given ratio
// (1 : 2 : 1 unless told), whole-row selection, no editing, the last column holding each
// row's actions.
class SettingTable
{
public:
    SettingTable() = delete;

    static QTableWidget *make(const QStringList &titleKeys, int rows, QWidget *parent,
                              const QList<int> &ratios = {1, 2, 1});
    // A one-line text cell with the whole text as its tooltip.
    static void setText(QTableWidget *table, int row, int column, const QString &text);
    // A row's switch and delete button (25 px, red), named "enable" and "delete" followed by
    // `kind`.
    static void setSwitchAndDelete(QTableWidget *table, int row, int column, const QString &kind, bool enabled,
                                   const std::function<void(bool)> &onSwitch, const std::function<void()> &onDelete);
};
