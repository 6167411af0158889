#include "PcHomePage.h"

PcHomePage::PcHomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetPage"));
}
