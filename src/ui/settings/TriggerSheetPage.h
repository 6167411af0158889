#pragma once

class PcSettingController;
class QWidget;

// The new-trigger sheet: title "新触发器", the close button that resets the sheet, the form.
class TriggerSheetPage
{
public:
    TriggerSheetPage() = delete;

    static QWidget *build(PcSettingController *controller);
    // Opens the sheet over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller);
};
