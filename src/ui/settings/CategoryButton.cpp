/*
 * A flat push button that can hold a checked state.
 */
#include "CategoryButton.h"

CategoryButton::CategoryButton(QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    setCheckable(true);
}
