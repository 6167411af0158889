/*
 * Enables the current page and disables the others, once at the call, because currentChanged
 * reports only later changes, and again at each such change.
 */
#include "CurrentPageOnly.h"

#include <QStackedWidget>

namespace CurrentPageOnly {

namespace {

void enableCurrent(QStackedWidget *stack)
{
    for (int i = 0; i < stack->count(); ++i)
        stack->widget(i)->setEnabled(i == stack->currentIndex());
}

} // namespace

void follow(QStackedWidget *stack)
{
    enableCurrent(stack);
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, [stack] { enableCurrent(stack); });
}

} // namespace CurrentPageOnly
