#pragma once

#include <QString>

#include <functional>

class PcSettingController;
class QWidget;

// The sheet every settings form opens in: a title, the form made for the controller, and a
// close button that resets the controller's state for that form.
class SettingSheet
{
public:
    struct Page
    {
        QString titleKey;
        std::function<QWidget *(PcSettingController *)> body;
        QString bodyName;                               // empty keeps the form's own name
        void (PcSettingController::*reset)() = nullptr; // none: the close button only closes
        int minWidth = 400;
        int maxWidth = 560;
        bool closesWithController = false;
        // A tap on the barrier or a dismissing drag closes the sheet; otherwise they keep
        // the operator's input.
        bool closesOnBarrier = false;
    };

    SettingSheet() = delete;

    static QWidget *build(PcSettingController *controller, const Page &page);
    // Opens the sheet over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller, const Page &page);
};

// A named settings sheet: `Named` gives its page(), this gives it build() and open().
template <typename Named>
class NamedSettingSheet
{
public:
    NamedSettingSheet() = delete;

    static QWidget *build(PcSettingController *controller) { return SettingSheet::build(controller, Named::page()); }
    // Opens the sheet over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller)
    {
        SettingSheet::open(context, controller, Named::page());
    }
};
