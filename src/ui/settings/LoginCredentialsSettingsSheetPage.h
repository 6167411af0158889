#pragma once

#include "ui/settings/SettingSheet.h"

// The credentials sheet: title "新增", the close button that resets the sheet, the form.
class LoginCredentialsSettingsSheetPage : public NamedSettingSheet<LoginCredentialsSettingsSheetPage>
{
public:
    static SettingSheet::Page page();
};
