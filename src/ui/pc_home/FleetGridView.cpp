/*
 * Turns mouse input on a table into row selection and row signals for the grid. A left press notes
 * the row's state and then lets the base class toggle it, so a double click can restore that state
 * before it is reported. Hover is kept as a row number that the delegate reads while painting and
 * that the grid passes on to the other view.
 */
#include "FleetGridView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/pc_home/FleetRowDelegate.h"

FleetGridView::FleetGridView(QWidget *parent)
    : GridView(parent)
{
    // In this mode a plain click toggles one row and leaves the others selected.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setMouseTracking(true);
    setItemDelegate(new FleetRowDelegate(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(36);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumHeight(40);
}

// Only stores and repaints; the mouse handlers emit the signal themselves, so a row received from
// the other view is not sent back.
void FleetGridView::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    viewport()->update();
}

QItemSelectionModel::SelectionFlags FleetGridView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // The base class asks here which change a mouse or key event should make, so NoUpdate lets the
    // event through without touching the selection.
    if (!selectionAllowed())
        return QItemSelectionModel::NoUpdate;
    return GridView::selectionCommand(index, event);
}

void FleetGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (index.isValid())
            emit rowRightClicked(index.row(), event->globalPosition().toPoint());
        // The base class never sees a right press, which would otherwise toggle the row.
        return;
    }
    m_pressedRow = index.isValid() ? index.row() : -1;
    // Must be read before the base call, which toggles the row.
    m_pressedRowWasSelected = index.isValid() && selectionModel() && selectionModel()->isRowSelected(index.row(), {});
    GridView::mousePressEvent(event);
}

void FleetGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        GridView::mouseDoubleClickEvent(event);
        return;
    }
    // The first click of the double click toggled the row; a double click leaves the
    // selection as it was.
    if (index.row() == m_pressedRow && selectionModel()
        && selectionModel()->isRowSelected(index.row(), {}) != m_pressedRowWasSelected) {
        const QItemSelection row(model()->index(index.row(), 0), model()->index(index.row(), model()->columnCount() - 1));
        // An unselected row was selected by the first press and is deselected here. This goes
        // straight to the selection model, so the selectionAllowed gate does not apply.
        selectionModel()->select(row, m_pressedRowWasSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
    m_pressedRow = -1;
    emit rowDoubleClicked(index.row());
}

void FleetGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    if (row != m_hoveredRow) {
        setHoveredRow(row);
        emit hoveredRowChanged(row);
    }
    GridView::mouseMoveEvent(event);
}

void FleetGridView::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    emit hoveredRowChanged(-1);
    GridView::leaveEvent(event);
}

void FleetGridView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        QGuiApplication::clipboard()->setText(currentIndex().data().toString());
        return;
    }
    GridView::keyPressEvent(event);
}
