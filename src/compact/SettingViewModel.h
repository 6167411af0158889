#pragma once

#include <QObject>

// View model of the compact settings page. The page shows only its title so far; the
// farm and IP-range settings it will hold keep their state here.
class SettingViewModel : public QObject
{
    Q_OBJECT

public:
    explicit SettingViewModel(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};
