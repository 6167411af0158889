#pragma once

class PcHomeController;
class QWidget;

// The change-IP sheet: title "更换IP", and as body the inputs (range, the manual box, mask,
// gateway, two DNS servers), the table of rows (order, current address, LED, target) and
// the buttons Listen or Stop, and Save. All its state lives in the fleet controller's IP
// change; each part follows its own announcement.
class ChangeIpSheetPage
{
public:
    ChangeIpSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
};
