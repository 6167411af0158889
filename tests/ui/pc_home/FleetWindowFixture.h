#pragma once

#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "support/FakeFarm.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigatorPage.h"

#include <QHeaderView>
#include <QTest>

#include <functional>
#include <memory>

// The program's window as the operator starts it, over a farm of simulated miners that
// the fleet already knows.
namespace FleetWindowFixture {

// The window launched as the program launches it; nullptr when its fleet page never shows.
inline std::unique_ptr<MainWindow> launch()
{
    auto window = std::make_unique<MainWindow>();
    MyApp::launch(*window);
    if (!QTest::qWaitFor([&] { return window->findChild<PcNavigatorPage *>() != nullptr; }, 10000)
        || !QTest::qWaitForWindowExposed(window.get())
        || !QTest::qWaitFor([&] { return window->findChild<PcHomePage *>() != nullptr; }))
        return nullptr;
    return window;
}

// One record per miner of `farm` in the current farm, with its address and a dna, the rest
// set by `shape`; saved, and shown on the fleet page.
inline bool seedRecords(const FakeFarm &farm, PcHomePage *page, const std::function<void(int, MachineLogModel &)> &shape)
{
    const QString placeId = PlaceService::to()->currentPlaceId();
    QList<MachineLogModel> records;
    for (int i = 0; i < farm.size(); ++i) {
        MachineLogModel record;
        record.placeId = placeId;
        record.ip = farm.address(i);
        record.dna = QStringLiteral("dna-%1").arg(i);
        shape(i, record);
        records.append(record);
    }
    if (!DbService::to()->machineDao().saveBatchMachineLog(records).isOk())
        return false;
    page->controller()->refreshDataSource();
    return true;
}

// Ticks the check box of the first `count` rows of the fleet grid, as the operator does.
inline void tickRows(PcHomePage *page, int count)
{
    QHeaderView *checks = page->grid()->frozenView()->verticalHeader();
    for (int row = 0; row < count; ++row) {
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
    }
}

} // namespace FleetWindowFixture
