#include "TriggerSheetPage.h"

#include <QPointer>

#include "settings/PcSettingController.h"
#include "ui/settings/TriggerSettingsWidget.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

QWidget *TriggerSheetPage::build(PcSettingController *controller)
{
    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"新触发器");
    QPointer<PcSettingController> guard(controller);
    parts.onClosed = [guard] {
        if (guard)
            guard->resetTriggerSheetPage();
    };
    parts.body = new TriggerSettingsWidget(controller);
    parts.body->setObjectName(QStringLiteral("trigger_sheet_page"));
    return new SheetPage(parts);
}

void TriggerSheetPage::open(QWidget *context, PcSettingController *controller)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = 400;
    options.bounds.maxDialogWidth = 560;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    ModalSheet::show(context, [controller] { return build(controller); }, options);
}
