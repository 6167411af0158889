#include "ScheduleSheetPage.h"

#include <QPointer>

#include "settings/PcSettingController.h"
#include "ui/settings/ScheduleWidget.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

QWidget *ScheduleSheetPage::build(PcSettingController *controller)
{
    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"新调度器");
    QPointer<PcSettingController> guard(controller);
    parts.onClosed = [guard] {
        if (guard)
            guard->resetScheduleSheetPage();
    };
    parts.body = new ScheduleWidget(controller);
    return new SheetPage(parts);
}

void ScheduleSheetPage::open(QWidget *context, PcSettingController *controller)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = 600;
    options.bounds.maxDialogWidth = 600;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    options.owner = controller;
    ModalSheet::show(context, [controller] { return build(controller); }, options);
}
