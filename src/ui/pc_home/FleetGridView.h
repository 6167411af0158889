#pragma once

#include "ui/grid/GridView.h"

#include <QPoint>

// One of the two views of the fleet grid (the frozen columns and the scrolling ones). Rows
// toggle their selection by a click; a right click and a double click report the row and
// never change the selection; every selection change first asks `selectionAllowed`. The
// copy key copies the current cell's text.
class FleetGridView : public GridView
{
    Q_OBJECT

public:
    explicit FleetGridView(QWidget *parent = nullptr);

    int hoveredRow() const { return m_hoveredRow; }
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

private:
    int m_pressedRow = -1;
    bool m_pressedRowWasSelected = false;
    int m_hoveredRow = -1;
};
