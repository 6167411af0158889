#pragma once

class PcHomeController;
class QWidget;

// The upgrade sheet: title "升级", the close button that closes and resets the upgrade, and
// the upgrade widget as its body. All its state lives in the fleet controller.
class UpgradeSheetPage
{
public:
    UpgradeSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
};
