#pragma once

#include "core/model/PoolModel.h"
#include "ui/settings/SettingSheet.h"

#include <optional>

// The pool sheet: title "矿池配置", the close button, the form for a new preset or for
// `model`.
class PoolSettingsSheetPage
{
public:
    PoolSettingsSheetPage() = delete;

    static SettingSheet::Page page(const std::optional<PoolModel> &model);
    static QWidget *build(PcSettingController *controller, const std::optional<PoolModel> &model);
    // Opens the sheet over the window that holds `context`. The edit sheet also closes on
    // a tap on the barrier or a dismissing drag; the add sheet keeps its input.
    static void open(QWidget *context, PcSettingController *controller, const std::optional<PoolModel> &model);
};
