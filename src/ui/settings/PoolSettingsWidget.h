#pragma once

#include "core/model/PoolModel.h"

#include <QList>
#include <QWidget>

#include <optional>

class PcSettingController;
class SettingTextField;

// The form of the pool sheet: name, worker, three pool addresses and password, all
// required, and Save for a new preset or 更改 for the edited one.
class PoolSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    PoolSettingsWidget(PcSettingController *controller, std::optional<PoolModel> model, QWidget *parent = nullptr);

private:
    void save();

    PcSettingController *m_controller;
    std::optional<PoolModel> m_model;
    QList<SettingTextField *> m_fields;
};
