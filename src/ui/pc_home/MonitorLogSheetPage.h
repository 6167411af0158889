#pragma once

class PcHomeController;
class QWidget;

// The monitor-log sheet: title "日志监控", the capture-count dropdown, the interval field in
// seconds and a Save button in the action bar at the bottom. All its state lives in the
// fleet controller's monitor log; the body follows its "monitor_log_sheet_page"
// announcements.
class MonitorLogSheetPage
{
public:
    MonitorLogSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
};
