#pragma once

#include <QWidget>

// The first page: the compact shell in a narrow window, the desktop shell in a wide one.
class MainPage : public QWidget
{
    Q_OBJECT

public:
    explicit MainPage(QWidget *parent = nullptr);
};
