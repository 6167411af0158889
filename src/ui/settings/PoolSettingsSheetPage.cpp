#include "PoolSettingsSheetPage.h"

#include <QPointer>

#include "ui/settings/PoolSettingsWidget.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

QWidget *PoolSettingsSheetPage::build(PcSettingController *controller, const std::optional<PoolModel> &model)
{
    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"矿池配置");
    parts.body = new PoolSettingsWidget(controller, model);
    parts.body->setObjectName(QStringLiteral("pool_settings_sheet_page"));
    return new SheetPage(parts);
}

void PoolSettingsSheetPage::open(QWidget *context, PcSettingController *controller,
                                 const std::optional<PoolModel> &model)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = 400;
    options.bounds.maxDialogWidth = 560;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    if (model) {
        QPointer<QWidget> guard(context);
        const auto back = [guard] {
            if (guard)
                ModalSheet::closeTop(guard);
        };
        options.onBarrierTap = back;
        options.onDismissDrag = back;
    }
    ModalSheet::show(context, [controller, model] { return build(controller, model); }, options);
}
