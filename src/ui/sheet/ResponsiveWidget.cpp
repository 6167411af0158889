/*
 * Turns a window's width into a sheet form, leaving the threshold to ScreenSizeExtension.
 */
#include "ResponsiveWidget.h"

#include "ui/sheet/ScreenSizeExtension.h"

#include <QWidget>

ModalType ResponsiveWidget::modalTypeForWidth(int windowWidth)
{
    return ScreenSizeExtension::screenSizeForWidth(windowWidth) == ScreenSize::large ? ModalType::dialog
                                                                                      : ModalType::bottomSheet;
}

// Without a context the width counts as 0, which gives a bottom sheet.
ModalType ResponsiveWidget::modalTypeBuilder(const QWidget *context)
{
    return ResponsiveWidget::modalTypeForWidth(context ? context->window()->width() : 0);
}
