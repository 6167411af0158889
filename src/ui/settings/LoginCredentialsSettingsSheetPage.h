#pragma once

class PcSettingController;
class QWidget;

// The credentials sheet: title "新增", the close button that resets the sheet, the form.
class LoginCredentialsSettingsSheetPage
{
public:
    LoginCredentialsSettingsSheetPage() = delete;

    static QWidget *build(PcSettingController *controller);
    // Opens the sheet over the window that holds `context`.
    static void open(QWidget *context, PcSettingController *controller);
};
