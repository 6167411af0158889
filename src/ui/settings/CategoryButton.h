#pragma once

#include <QPushButton>

// One settings category in the list at the left. Checked while its panel is shown; the
// page sets that state, a click only asks for the category.
class CategoryButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CategoryButton(QWidget *parent = nullptr);

protected:
    void nextCheckState() override {}
};
