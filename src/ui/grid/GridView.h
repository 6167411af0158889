#pragma once

#include <QAccessible>
#include <QTableView>

#include <functional>

// A table view that assistive technology sees as it is shown (GridAccessible): the columns it
// shows, each cell with its text and its row's selection. A cell's toggle selects or
// unselects its row while rows may be selected; in a view that presses its cells, a cell's
// press does what a click on it does. The view's own accessibility events number the cells
// as that interface does.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);

    // Whether rows may be selected now; without a rule, whenever the selection mode allows.
    void setSelectionAllowed(std::function<bool()> allowed) { m_selectionAllowed = std::move(allowed); }
    bool selectionAllowed() const;
    void setPressesCells(bool presses) { m_pressesCells = presses; }
    bool pressesCells() const { return m_pressesCells; }
    // What a click on the cell does: its row's selection toggled where rows are selected,
    // then the click reported.
    void pressCell(const QModelIndex &index);
    // The widest cell of the column among the rows in view.
    int contentWidth(int column) const { return sizeHintForColumn(column); }

protected:
    // The table view numbers the cells of its accessibility events as its own interface
    // does (header row and column included, every model column); this view's interface
    // counts the cells it shows, so the events are sent here in that numbering.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void announce(QAccessible::Event type, const QModelIndex &index);

    std::function<bool()> m_selectionAllowed;
    bool m_pressesCells = false;
};
