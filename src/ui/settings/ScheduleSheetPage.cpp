/*
 * Describes the new-schedule sheet, fixed at 600 px wide, with a fresh ScheduleWidget as its body
 * and the controller method that resets it.
 */
#include "ScheduleSheetPage.h"

#include "settings/PcSettingController.h"
#include "ui/settings/ScheduleWidget.h"

SettingSheet::Page ScheduleSheetPage::page()
{
    SettingSheet::Page page;
    page.titleKey = QStringLiteral(u"新调度器");
    page.body = [](PcSettingController *controller) { return new ScheduleWidget(controller); };
    page.reset = &PcSettingController::resetScheduleSheetPage;
    page.minWidth = 600;
    page.maxWidth = 600;
    page.closesWithController = true;
    return page;
}
