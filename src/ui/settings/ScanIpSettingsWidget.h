#pragma once

#include <QWidget>

class PcSettingController;
class QLabel;
class SettingTextField;

// The form of the add-segment sheet: the receiving farm, the IP range (required, one of the
// four range forms, no reversed range) and its description, and Save.
class ScanIpSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScanIpSettingsWidget(PcSettingController *controller, QWidget *parent = nullptr);

private:
    void save();

    PcSettingController *m_controller;
    QLabel *m_farm;
    SettingTextField *m_segment;
    SettingTextField *m_desc;
};
