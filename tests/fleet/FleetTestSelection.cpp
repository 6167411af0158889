// Apart from FleetTestServices.cpp, which tests without the fleet layer share too.
#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "fleet/GridRow.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"

bool FleetTestServices::openWithSelection(PcHomeController &controller, FleetView &view,
                                          const QList<MachineLogModel> &records, const QStringList &selected)
{
    // The records are stored before the controller opens, because the rows searched below come
    // from its data source.
    if (!db().machineDao().saveBatchMachineLog(records).isOk())
        return false;
    controller.setView(&view);
    controller.onInit();
    controller.onReady();
    QList<GridRow> chosen;
    for (const GridRow &row : controller.dataSource()->rows()) {
        // The cell goes through bareAddress() first, so `selected` has to hold addresses in that
        // form.
        if (selected.contains(GridRow::bareAddress(row.text(u"ip"))))
            chosen.append(row);
    }
    controller.handleTableListCheckBox(chosen, {});
    // Two addresses asked for and one row found gives 1 against 2, hence false, though that one
    // row has already been selected.
    return chosen.size() == selected.size();
}
