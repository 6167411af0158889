#include "PlaceSettingsSheetPage.h"

#include <QPointer>

#include "settings/PcSettingController.h"
#include "ui/settings/PlaceSettingsWidget.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

QWidget *PlaceSettingsSheetPage::build(PcSettingController *controller)
{
    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"新增场地");
    QPointer<PcSettingController> guard(controller);
    parts.onClosed = [guard] {
        if (guard)
            guard->resetPlaceSheetPage();
    };
    parts.body = new PlaceSettingsWidget(controller);
    parts.body->setObjectName(QStringLiteral("place_settings_sheet_page"));
    return new SheetPage(parts);
}

void PlaceSettingsSheetPage::open(QWidget *context, PcSettingController *controller)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = 400;
    options.bounds.maxDialogWidth = 560;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    ModalSheet::show(context, [controller] { return build(controller); }, options);
}
