/*
 * Fills the page edge to edge with one responsive area and hands it two builders, so this code
 * constructs neither shell until the area calls one.
 */
#include "MainPage.h"

#include "ui/app/ResponsiveLayout.h"
#include "ui/compact/BottomNavigator.h"
#include "ui/pc_navigator/PcNavigatorPage.h"

#include <QVBoxLayout>

MainPage::MainPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveLayout([]() -> QWidget * { return new BottomNavigator; },
                                           []() -> QWidget * { return new PcNavigatorPage; }, this));
}
