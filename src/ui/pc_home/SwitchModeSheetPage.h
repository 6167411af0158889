#pragma once

class PcHomeController;
class QWidget;

// The switch-mode sheet: title "切换模式", the mode dropdown, the power-level field while the
// power mode is chosen, the restart radios and Save. All its state lives in the fleet
// controller's mode switch; the body follows its "switch_mode_sheet_page" announcements.
class SwitchModeSheetPage
{
public:
    SwitchModeSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
    // The restart row: "是否重启" with the radios "是" (1) and "否" (2).
    static QWidget *buildRestartType(PcHomeController *controller);
};
