#pragma once

#include <QtGlobal>

class PcHomeController;
class QWidget;

// The machine detail sheet: title "详情", every stored field of one machine record, and the
// RAW button that asks the miner afresh and shows its raw statistics reply ("Format" returns
// to the fields). The body reads the record again whenever the controller announces
// "machine_detail_sheet_page".
class MachineDetailSheetPage
{
public:
    MachineDetailSheetPage() = delete;

    static QWidget *build(PcHomeController *controller, qint64 id);
};
