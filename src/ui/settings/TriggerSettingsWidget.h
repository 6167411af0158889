#pragma once

#include <QWidget>

class PcSettingController;
class QVBoxLayout;
class SettingTextField;

// The form of the new-trigger sheet: the farm line, the attribute and condition, the pool
// preset or the temperature, and Save. Rebuilt whenever a choice changes.
class TriggerSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TriggerSettingsWidget(PcSettingController *controller, QWidget *parent = nullptr);

private:
    void rebuild();
    void save();

    PcSettingController *m_controller;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    SettingTextField *m_value = nullptr;
};
