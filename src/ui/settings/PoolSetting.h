#pragma once

#include "core/model/PoolModel.h"
#include "ui/settings/SettingPanel.h"

// The pools panel: one card per pool preset with edit, copy and delete, and Add New.
class PoolSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit PoolSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;

private:
    QWidget *card(const PoolModel &pool);
};
