#pragma once

class PcSettingController;
class QWidget;

// The add-segment sheet: title "新增", the close button that resets the sheet, the form.
class ScanIpSettingsSheetPage
{
public:
    ScanIpSettingsSheetPage() = delete;

    static QWidget *build(PcSettingController *controller);
    // Opens the sheet over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller);
};
