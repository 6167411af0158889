#pragma once

#include "ui/settings/SettingPanel.h"

class QGridLayout;
class SettingSwitch;

// The General panel: auto scan, scan threads, theme, language, temperature unit and the
// monitor log's folder.
class BasicSetting : public SettingPanel
{
    Q_OBJECT

public:
    explicit BasicSetting(PcSettingController *controller, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *content) override;

private:
    void addRow(QGridLayout *grid, const QString &labelKey, QWidget *controls, QWidget *labelExtra = nullptr);

    SettingSwitch *m_autoScan = nullptr;
};
