/*
 * Adjusts a copy of the style option before the stock delegate paints, so a cell's background
 * comes from the alarm colour, else the selection, else the hover tint.
 */
#include "FleetRowDelegate.h"

#include <QPainter>

#include "ui/pc_home/FleetGridView.h"

FleetRowDelegate::FleetRowDelegate(FleetGridView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

void FleetRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    cell.state &= ~QStyle::State_HasFocus;
    const bool alarm = index.data(Qt::BackgroundRole).isValid();
    if (alarm)
        cell.state &= ~QStyle::State_Selected;
    if (index.row() == m_view->hoveredRow() && !(cell.state & QStyle::State_Selected) && !alarm) {
        QColor hover = option.palette.color(QPalette::Highlight);
        hover.setAlphaF(0.12f);
        // Filled before the base class paints, so the text lies on top of the tint.
        painter->fillRect(option.rect, hover);
    }
    QStyledItemDelegate::paint(painter, cell, index);
}

void FleetRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The base call sets this flag from the model's check data, so it is cleared afterwards.
    option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
}
