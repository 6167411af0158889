#pragma once

#include "ui/settings/SettingSheet.h"

// The new-schedule sheet, 600 px wide: title "新调度器", the close button that resets the sheet,
// the form. It closes with the controller.
class ScheduleSheetPage : public NamedSettingSheet<ScheduleSheetPage>
{
public:
    static SettingSheet::Page page();
};
