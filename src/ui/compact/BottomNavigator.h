#pragma once

#include <QWidget>

// The compact shell shown in a narrow window. Its home, report and settings pages come
// with the compact layout; until then it is an empty page.
class BottomNavigator : public QWidget
{
    Q_OBJECT

public:
    explicit BottomNavigator(QWidget *parent = nullptr);
};
