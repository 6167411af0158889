#pragma once

#include "ui/settings/SettingSheet.h"

// The new-trigger sheet: title "新触发器", the close button that resets the sheet, the form.
class TriggerSheetPage : public NamedSettingSheet<TriggerSheetPage>
{
public:
    static SettingSheet::Page page();
};
