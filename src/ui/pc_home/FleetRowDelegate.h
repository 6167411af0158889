#pragma once

#include <QStyledItemDelegate>

class FleetGridView;

// Paints the fleet grid's cells: the row under the pointer is tinted, and an address on
// the alarm colour keeps that colour while its row is selected.
class FleetRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FleetRowDelegate(FleetGridView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The check column draws the ticks; the cells never draw one of their own.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    FleetGridView *m_view;
};
