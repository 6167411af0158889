#include "BottomNavigator.h"

BottomNavigator::BottomNavigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomNavigator"));
}
