/*
 * Describes the add-credentials sheet as data; equal minimum and maximum widths pin it at 500.
 */
#include "LoginCredentialsSettingsSheetPage.h"

#include "settings/PcSettingController.h"
#include "ui/settings/LoginCredentialsSettingsWidget.h"

SettingSheet::Page LoginCredentialsSettingsSheetPage::page()
{
    SettingSheet::Page page;
    page.titleKey = QStringLiteral(u"新增");
    // Each call makes a new form without a parent, so the caller must give it one.
    page.body = [](PcSettingController *controller) { return new LoginCredentialsSettingsWidget(controller); };
    page.bodyName = QStringLiteral("login_credentials_settings_sheet_page");
    page.reset = &PcSettingController::resetLoginCredentialsSheetPage;
    page.minWidth = 500;
    page.maxWidth = 500;
    return page;
}
