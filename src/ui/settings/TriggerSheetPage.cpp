/*
 * Describes the new-trigger sheet as data: its title key, a function that makes the form for a
 * given controller, the form's name and the controller's reset method.
 */
#include "TriggerSheetPage.h"

#include "settings/PcSettingController.h"
#include "ui/settings/TriggerSettingsWidget.h"

SettingSheet::Page TriggerSheetPage::page()
{
    SettingSheet::Page page;
    page.titleKey = QStringLiteral(u"新触发器");
    page.body = [](PcSettingController *controller) { return new TriggerSettingsWidget(controller); };
    page.bodyName = QStringLiteral("trigger_sheet_page");
    page.reset = &PcSettingController::resetTriggerSheetPage;
    return page;
}
