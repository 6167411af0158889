#pragma once

#include <QWidget>

class PcSettingController;
class SettingTextField;

// The form of the credentials sheet: the machine type, the user name and password (both
// required), and Save.
class LoginCredentialsSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LoginCredentialsSettingsWidget(PcSettingController *controller, QWidget *parent = nullptr);

private:
    void save();

    PcSettingController *m_controller;
    SettingTextField *m_username;
    SettingTextField *m_password;
};
