#include "MachineDetailSheetPage.h"

#include "fleet/PcHomeController.h"
#include "ui/pc_home/MachineDetailContent.h"
#include "ui/sheet/SheetPage.h"

#include <QPointer>

QWidget *MachineDetailSheetPage::build(PcHomeController *controller, qint64 id)
{
    const QPointer<PcHomeController> owner(controller);
    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"详情");
    parts.onClosed = [owner] {
        if (owner)
            owner->closeDialog();
    };
    parts.body = new MachineDetailContent(controller, id);
    return new SheetPage(parts);
}
