/*
 * Describes the add-farm sheet as data, with a function that makes a new form per call; no widths
 * are set here.
 */
#include "PlaceSettingsSheetPage.h"

#include "settings/PcSettingController.h"
#include "ui/settings/PlaceSettingsWidget.h"

SettingSheet::Page PlaceSettingsSheetPage::page()
{
    SettingSheet::Page page;
    page.titleKey = QStringLiteral(u"新增场地");
    page.body = [](PcSettingController *controller) { return new PlaceSettingsWidget(controller); };
    page.bodyName = QStringLiteral("place_settings_sheet_page");
    page.reset = &PcSettingController::resetPlaceSheetPage;
    return page;
}
