#pragma once

#include <QWidget>

// The compact settings page. It shows its title; the farm and IP-range settings come later.
class SettingPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingPage(QWidget *parent = nullptr);
};
