#pragma once

#include <QWidget>

class PcSettingController;
class SettingTextField;

// The form of the add-farm sheet: the farm's name (required) and description, and Save.
class PlaceSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceSettingsWidget(PcSettingController *controller, QWidget *parent = nullptr);

private:
    void save();

    PcSettingController *m_controller;
    SettingTextField *m_name;
    SettingTextField *m_desc;
};
