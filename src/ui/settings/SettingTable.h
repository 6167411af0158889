#pragma once

#include <QList>

#include <functional>

class QTableWidget;
class QToolButton;
class QWidget;
class SettingListModel;

// The table the settings panels share: the titles and texts of a settings list, column
// widths in a ratio (1 : 2 : 1 unless given), no editing, the cells without text left for
// each row's actions.
class SettingTable
{
public:
    SettingTable() = delete;

    // Each text is one line with its tooltip, as the model gives it. One ratio per column:
    // a second ratio laid over the first would push the last column past the table's edge.
    static QTableWidget *make(const SettingListModel &model, QWidget *parent, const QList<int> &ratios = {1, 2, 1});
    // A row's delete button: the cross in the theme's error colour, named for assistive
    // technology.
    static QToolButton *deleteButton(const QString &objectName, QWidget *parent);
    // A row's switch and delete button (25 px), named "enable" and "delete" followed by `kind`.
    static void setSwitchAndDelete(QTableWidget *table, int row, int column, const QString &kind, bool enabled,
                                   const std::function<void(bool)> &onSwitch, const std::function<void()> &onDelete);
};
