#pragma once

#include "ui/settings/SettingSheet.h"

// The add-segment sheet: title "新增", the close button that resets the sheet, the form.
class ScanIpSettingsSheetPage : public NamedSettingSheet<ScanIpSettingsSheetPage>
{
public:
    static SettingSheet::Page page();
};
