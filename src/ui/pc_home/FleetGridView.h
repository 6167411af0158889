#pragma once

#include <QAccessible>
#include <QPoint>
#include <QTableView>

#include <functional>

// One of the two views of the fleet grid (the frozen columns and the scrolling ones). Rows
// toggle their selection by a click; a right click and a double click report the row and
// never change the selection; every selection change first asks `selectionAllowed`. The
// copy key copies the current cell's text.
class FleetGridView : public QTableView
{
    Q_OBJECT

public:
    explicit FleetGridView(QWidget *parent = nullptr);

    void setSelectionAllowed(std::function<bool()> allowed) { m_selectionAllowed = std::move(allowed); }
    bool selectionAllowed() const { return !m_selectionAllowed || m_selectionAllowed(); }
    int hoveredRow() const { return m_hoveredRow; }
    // The widest cell of the column among the rows in view.
    int contentWidth(int column) const { return sizeHintForColumn(column); }
    void setHoveredRow(int row);

signals:
    void rowRightClicked(int row, const QPoint &globalPosition);
    void rowDoubleClicked(int row);
    void hoveredRowChanged(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The table view numbers the cells of its accessibility events as its own interface
    // does (header row and column included, every model column); this view's interface
    // counts the cells it shows, so the events are sent here in that numbering.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    std::function<bool()> m_selectionAllowed;
    int m_pressedRow = -1;
    bool m_pressedRowWasSelected = false;
    int m_hoveredRow = -1;

    void announce(QAccessible::Event type, const QModelIndex &index);
};
