/*
 * Takes ownership of the page: without a navigator it is deleted unshown.
 */
#include "NavigatorUtil.h"

#include "ui/app/Navigator.h"

#include <QWidget>

void NavigatorUtil::push(QWidget *page)
{
    if (Navigator *navigator = Navigator::instance())
        navigator->push(page);
    else
        delete page;
}
