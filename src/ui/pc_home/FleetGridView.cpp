#include "FleetGridView.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/pc_home/FleetGridAccessible.h"
#include "ui/pc_home/FleetRowDelegate.h"

FleetGridView::FleetGridView(QWidget *parent)
    : QTableView(parent)
{
    // Assistive technology sees the columns this view shows, not every column of the model.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&FleetGridAccessible::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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

void FleetGridView::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    viewport()->update();
}

QItemSelectionModel::SelectionFlags FleetGridView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    if (!selectionAllowed())
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void FleetGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (index.isValid())
            emit rowRightClicked(index.row(), event->globalPosition().toPoint());
        return;
    }
    m_pressedRow = index.isValid() ? index.row() : -1;
    m_pressedRowWasSelected = index.isValid() && selectionModel() && selectionModel()->isRowSelected(index.row(), {});
    QTableView::mousePressEvent(event);
}

void FleetGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The first click of the double click toggled the row; a double click leaves the
    // selection as it was.
    if (index.row() == m_pressedRow && selectionModel()
        && selectionModel()->isRowSelected(index.row(), {}) != m_pressedRowWasSelected) {
        const QItemSelection row(model()->index(index.row(), 0), model()->index(index.row(), model()->columnCount() - 1));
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
    QTableView::mouseMoveEvent(event);
}

void FleetGridView::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    emit hoveredRowChanged(-1);
    QTableView::leaveEvent(event);
}

void FleetGridView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        QGuiApplication::clipboard()->setText(currentIndex().data().toString());
        return;
    }
    QTableView::keyPressEvent(event);
}

void FleetGridView::announce(QAccessible::Event type, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    auto *table = dynamic_cast<FleetGridAccessible *>(QAccessible::queryAccessibleInterface(this));
    const qsizetype column = table ? table->shownColumns().indexOf(index.column()) : -1;
    // A cell of a column this view does not show has no interface here.
    if (column < 0)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(index.row() * table->columnCount() + static_cast<int>(column));
    QAccessible::updateAccessibility(&event);
}

void FleetGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (QAccessible::isActive())
        announce(QAccessible::Focus, current);
    // QTableView's own would announce the cell in its numbering.
    QAbstractItemView::currentChanged(current, previous);
}

void FleetGridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        announce(QAccessible::SelectionAdd, selected.indexes().value(0));
        announce(QAccessible::SelectionRemove, deselected.indexes().value(0));
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
