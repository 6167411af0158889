/*
 * Describes the add-segment sheet, fixed at 500 px wide, with a function that makes a new form for
 * the controller it is given.
 */
#include "ScanIpSettingsSheetPage.h"

#include "settings/PcSettingController.h"
#include "ui/settings/ScanIpSettingsWidget.h"

SettingSheet::Page ScanIpSettingsSheetPage::page()
{
    SettingSheet::Page page;
    page.titleKey = QStringLiteral(u"新增");
    page.body = [](PcSettingController *controller) { return new ScanIpSettingsWidget(controller); };
    page.bodyName = QStringLiteral("scan_ip_settings_sheet_page");
    page.reset = &PcSettingController::resetScanIpSheetPage;
    page.minWidth = 500;
    page.maxWidth = 500;
    return page;
}
