#pragma once

#include "ui/settings/SettingSheet.h"

// The add-farm sheet: title "新增场地", the close button that resets the sheet, the form.
class PlaceSettingsSheetPage : public NamedSettingSheet<PlaceSettingsSheetPage>
{
public:
    static SettingSheet::Page page();
};
