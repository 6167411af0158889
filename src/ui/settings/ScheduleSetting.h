#pragma once

#include "ui/settings/SettingPanel.h"

// The schedules panel: the shown farm's sleep and wake schedules with their switch and
// delete, the farm dropdown and Add New behind the add guard.
class ScheduleSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit ScheduleSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;
};
