/*
 * Sorts window widths into two classes: 767 is small, 768 large, and a missing context counts as
 * 0.
 */
#include "ScreenSizeExtension.h"

#include <QWidget>

ScreenSize ScreenSizeExtension::screenSizeForWidth(int windowWidth)
{
    return windowWidth >= largeFromWidth ? ScreenSize::large : ScreenSize::small;
}

ScreenSize ScreenSizeExtension::screenSize(const QWidget *context)
{
    return screenSizeForWidth(context ? context->window()->width() : 0);
}
