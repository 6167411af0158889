#pragma once

#include "ui/settings/SettingPanel.h"

// The alert triggers panel: the triggers of the shown farm with their switch and delete,
// the farm dropdown and Add New.
class WarningSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit WarningSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;
};
