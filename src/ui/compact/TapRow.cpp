/*
 * Turns a left-button release inside the row into the tapped signal, and registers the accessible
 * interface that offers the same tap as a button press.
 */
#include "TapRow.h"

#include "ui/compact/TapRowAccessible.h"

#include <QAccessible>
#include <QMouseEvent>

TapRow::TapRow(QWidget *parent)
    : QWidget(parent)
{
    // A function-local static is initialised once, so however many rows are built, one factory is
    // installed, with the first of them.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&TapRowAccessible::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TapRow::tap()
{
    emit tapped();
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}
