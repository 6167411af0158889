/*
 * Describes the pool sheet once, in page(), and uses that description both to build the sheet as a
 * widget and to open it. Whether a model is given decides between adding and editing.
 */
#include "PoolSettingsSheetPage.h"

#include "ui/settings/PoolSettingsWidget.h"

SettingSheet::Page PoolSettingsSheetPage::page(const std::optional<PoolModel> &model)
{
    SettingSheet::Page page;
    page.titleKey = QStringLiteral(u"矿池配置");
    // The body is made later, when the sheet calls this function, so the model is captured by
    // value.
    page.body = [model](PcSettingController *controller) { return new PoolSettingsWidget(controller, model); };
    page.bodyName = QStringLiteral("pool_settings_sheet_page");
    page.closesOnBarrier = model.has_value();
    return page;
}

QWidget *PoolSettingsSheetPage::build(PcSettingController *controller, const std::optional<PoolModel> &model)
{
    return SettingSheet::build(controller, page(model));
}

void PoolSettingsSheetPage::open(QWidget *context, PcSettingController *controller,
                                 const std::optional<PoolModel> &model)
{
    SettingSheet::open(context, controller, page(model));
}
