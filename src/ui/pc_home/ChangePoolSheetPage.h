#pragma once

class PcHomeController;
class QWidget;

// The change-pool sheet: title "矿池设置", one card per pool preset (the chosen one
// outlined in the theme's secondary colour; a tap chooses it), and at the bottom the
// worker-name form and the Save button ("新建矿池" when there was no preset when the sheet
// was built). All its state lives in the fleet controller's pool change; the cards follow
// its "change_pool_sheet_page" announcements.
class ChangePoolSheetPage
{
public:
    ChangePoolSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
    // The worker-name row: "矿工号拼接形式" with the radios "矿工号1" and "矿工号2".
    static QWidget *buildWorkerType(PcHomeController *controller);
};
