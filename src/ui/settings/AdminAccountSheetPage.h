#pragma once

#include "ui/settings/SettingSheet.h"

// The sheet that changes the miners' administrator account: its title, the close button
// that resets the sheet, the form.
class AdminAccountSheetPage : public NamedSettingSheet<AdminAccountSheetPage>
{
public:
    static SettingSheet::Page page();
};
