#pragma once

class PcHomeController;
class QWidget;

// The column chooser: title "自定义列", a close button that only closes the sheet, and one
// chip per optional column of the fleet table. A toggle goes straight to the controller,
// which stores it and announces "custom_columns_dialog"; the chips always show the
// controller's switches.
//
// Wiring on the fleet page: the "自定义列" button calls
//   CustomColumnsSheetPage::open(this, controller);
class CustomColumnsSheetPage
{
public:
    static constexpr int chipSpacing = 8;

    CustomColumnsSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
    // Opens the sheet over the window that holds `context`: 400 to 560 wide, at most 0.9
    // of the window's height.
    static void open(QWidget *context, PcHomeController *controller);
};
