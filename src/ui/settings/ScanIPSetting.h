#pragma once

#include "ui/settings/SettingPanel.h"

// The IP-segments panel: the shown farm's segments with their switches, add and delete,
// and the farm dropdown shared with the trigger and schedule panels.
class ScanIPSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit ScanIPSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;
};
