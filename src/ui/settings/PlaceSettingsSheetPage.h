#pragma once

class PcSettingController;
class QWidget;

// The add-farm sheet: title "新增场地", the close button that resets the sheet, the form.
class PlaceSettingsSheetPage
{
public:
    PlaceSettingsSheetPage() = delete;

    static QWidget *build(PcSettingController *controller);
    // Opens the sheet over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller);
};
