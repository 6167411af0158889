#pragma once

class PcSettingController;
class QWidget;

// The new-schedule sheet: title "新调度器", the close button that resets the sheet, the form.
class ScheduleSheetPage
{
public:
    ScheduleSheetPage() = delete;

    static QWidget *build(PcSettingController *controller);
    // Opens the sheet, 600 px wide, over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller);
};
