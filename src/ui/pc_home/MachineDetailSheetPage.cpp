/*
 * Puts the detail body for one record into a sheet page without an action bar, as the body brings
 * its own button.
 */
#include "MachineDetailSheetPage.h"

#include "fleet/PcHomeController.h"
#include "ui/pc_home/FleetSheet.h"
#include "ui/pc_home/MachineDetailContent.h"

QWidget *MachineDetailSheetPage::build(PcHomeController *controller, qint64 id)
{
    return FleetSheet::page(controller, QStringLiteral(u"详情"), new MachineDetailContent(controller, id));
}
