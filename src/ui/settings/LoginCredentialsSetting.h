#pragma once

#include "ui/settings/SettingPanel.h"

// The login credentials panel: one row per stored machine type, with add and delete, and
// below them the miners' administrator account with its change button.
class LoginCredentialsSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit LoginCredentialsSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;

private:
    void addAdminAccount(QVBoxLayout *content);
};
