#pragma once

#include "ui/settings/AdminAccountFields.h"

#include <QWidget>

#include <optional>

class PcSettingController;

// The form of the administrator account sheet: the user name and password, and Save.
class AdminAccountSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AdminAccountSettingsWidget(PcSettingController *controller, QWidget *parent = nullptr);

private:
    PcSettingController *m_controller;
    std::optional<AdminAccountFields> m_fields;
};
