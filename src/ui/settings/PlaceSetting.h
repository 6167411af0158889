#pragma once

#include "ui/settings/SettingPanel.h"

// The farms panel: the farm list with the current farm marked, add and delete.
class PlaceSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit PlaceSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;
};
