/*
 * Keeps the selection bar in a strip whose fixed height is the bar's open height at the current
 * width, worked out again when the slot is resized or the bar reports a new open height.
 */
#include "FleetSelectionSlot.h"

#include "ui/pc_home/FleetSelectionBar.h"

#include <QResizeEvent>

FleetSelectionSlot::FleetSelectionSlot(FleetSelectionBar *bar, QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("selectionSlot"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bar->setParent(this);
    connect(bar, &FleetSelectionBar::openHeightChanged, this, &FleetSelectionSlot::reserve);
    reserve();
}

void FleetSelectionSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, 0, event->size().width(), m_bar->height());
    reserve();
}

void FleetSelectionSlot::reserve()
{
    setFixedHeight(m_bar->openHeight(width()));
}
