// What assistive technology costs the window: the fleet page with a page of 500 rows whose
// every cell (both grids) has been read through the accessibility interface, as a screen
// reader walking the table does, then a row ticked through a cell's action, a page change
// and a reload (what a scan does to the table). For each, the window's longest stall while
// it is handled, cells read again in between. Runs in a throw-away home folder on the
// offscreen platform unless a display is given; the maker's pages point at a closed
// loopback port, so nothing leaves the machine.
//
//   a11y_bench   prints the three stalls without a reader (without_reader_tick_ms= ...), then
//                with one (tick_ms=, page_ms=, reload_ms=, and for each step how many of the
//                cells read had to be made anew, tick_cells_renewed= ...), and last
//                a11y_stall_ms= (the longest stall with a reader). A real reader's bridge
//                drops and makes again an object for every renewed cell, which this bench,
//                without one, does not time.

#include "StallMeter.h"
#include "support/ScreenReader.h"

#include "core/cache/HiCache.h"
#include "core/constant/HiConstant.h"
#include "core/model/AppSettingModel.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/PcHomePage.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kPageRows = 500;
constexpr int kRecords = 2 * kPageRows;
constexpr int kSettleMs = 1000;
constexpr int kGiveUpMs = 30'000;

bool waitFor(const std::function<bool()> &done, int ms = kGiveUpMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool seed()
{
    const QString farm = PlaceService::to()->currentPlaceId();
    QList<MachineLogModel> records;
    for (int i = 0; i < kRecords; ++i) {
        MachineLogModel record;
        for (const MachineLogModel::Field &field : MachineLogModel::fields()) {
            if (field.kind == MachineLogModel::Field::Kind::Text)
                record.*field.text = QStringLiteral("v%1").arg(i % 97);
        }
        record.placeId = farm;
        record.ip = QStringLiteral("127.%1.%2.%3").arg(200 + i / 65536).arg((i / 256) % 256).arg(i % 256);
        record.dna = QStringLiteral("dna-%1").arg(i, 8, 10, QLatin1Char('0'));
        record.ghsspd = QStringLiteral("%1.25").arg(100 + i % 50);
        record.machineType = QStringLiteral("1");
        records.append(std::move(record));
    }
    return DbService::to()->machineDao().saveBatchMachineLog(records).isOk();
}

// Every cell of both grids read once: its name and its state. The cells' identities, in order.
QList<QAccessible::Id> readEveryCell(FleetGrid *grid)
{
    QList<QAccessible::Id> cells;
    for (FleetGridView *view : {grid->frozenView(), grid->mainView()}) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
        for (int i = 0; table && i < table->childCount(); ++i) {
            if (QAccessibleInterface *cell = table->child(i)) {
                (void)cell->text(QAccessible::Name);
                (void)cell->state();
                cells.append(QAccessible::uniqueId(cell));
            }
        }
    }
    return cells;
}

// How many of the cells read before are new interfaces when read again: each one an object
// that an assistive technology's bridge has to drop and make again.
qsizetype renewed(const QList<QAccessible::Id> &before, const QList<QAccessible::Id> &after)
{
    qsizetype count = std::max<qsizetype>(after.size() - before.size(), 0);
    for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i)
        count += before.at(i) != after.at(i) ? 1 : 0;
    return count;
}

// The longest stall of the window's event loop from `step` until the page has settled.
double stallOf(const std::function<void()> &step)
{
    StallMeter meter;
    meter.start();
    settle(50);
    step();
    meter.mark();
    settle(kSettleMs);
    return meter.stop();
}

int run(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "a11y_bench: no temporary folder\n");
        return 1;
    }
    const QDir dir(home.path());
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = dir.filePath(QString::fromLatin1(name).toLower());
        dir.mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, path.toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir::setCurrent(home.path());

    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dorvik"));
    QCoreApplication::setOrganizationName(QStringLiteral("Dorvik"));
    const QString closedPort = QStringLiteral("http://127.0.0.1:9/");
    if (!HiCache::preInit() || !HiCache::getInstance().setString(HiConstant::homePageUrlKey, closedPort)
        || !HiCache::getInstance().setString(HiConstant::supportPageUrlKey, closedPort)) {
        std::fprintf(stderr, "a11y_bench: preferences cannot be written\n");
        return 1;
    }

    MainWindow window;
    MyApp::launch(window);
    PcHomePage *page = nullptr;
    if (!waitFor([&] { return (page = window.findChild<PcHomePage *>()) != nullptr; })) {
        std::fprintf(stderr, "a11y_bench: the fleet page never showed\n");
        return 1;
    }
    if (!seed()) {
        std::fprintf(stderr, "a11y_bench: seeding failed\n");
        return 1;
    }
    PcHomeController *controller = page->controller();
    controller->changeRowsPerPage(kPageRows);
    controller->refreshDataSource();
    if (!waitFor([&] { return controller->dataSource()->rows().size() == kPageRows; })) {
        std::fprintf(stderr, "a11y_bench: the page of %d rows never loaded\n", kPageRows);
        return 1;
    }

    FleetGrid *grid = page->grid();
    QAccessibleTableInterface *frozen = QAccessible::queryAccessibleInterface(grid->frozenView())->tableInterface();
    // The same three steps without, then with, a reader that has read every cell: the
    // difference is what the accessibility interface costs.
    // Sorted, as an operator often has it: a sort's new order is one more change the cells see.
    for (int column = 0; column < grid->mainView()->model()->columnCount(); ++column) {
        if (!grid->mainView()->isColumnHidden(column)) {
            grid->mainView()->horizontalHeader()->setSortIndicator(column, Qt::DescendingOrder);
            break;
        }
    }
    double longest = 0;
    settle(kSettleMs);
    for (const bool reading : {false, true}) {
        // A reader on, as its arrival turns it on: the table hears of every change.
        std::optional<ScreenReader> reader;
        if (reading)
            reader.emplace();
        const char *prefix = reading ? "" : "without_reader_";
        QList<QAccessible::Id> cells = reading ? readEveryCell(grid) : QList<QAccessible::Id>();
        // Reads every cell again after a step and prints how many it had to make anew.
        const auto readAgain = [&](const char *step) {
            if (!reading)
                return;
            const QList<QAccessible::Id> now = readEveryCell(grid);
            std::printf("%s_cells_renewed=%lld\n", step, static_cast<long long>(renewed(cells, now)));
            cells = now;
        };
        const double tick = stallOf([&] { frozen->cellAt(3, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction()); });
        readAgain("tick");
        const double pageChange = stallOf([&] { controller->onPageNavigationEnd(reading ? 1 : 0); });
        readAgain("page");
        const double reload = stallOf([&] { controller->refreshDataSource(); });
        readAgain("reload");
        std::printf("%stick_ms=%.0f\n%spage_ms=%.0f\n%sreload_ms=%.0f\n", prefix, tick, prefix, pageChange, prefix, reload);
        if (reading)
            longest = std::max({tick, pageChange, reload});
    }
    std::printf("cells_read=%lld\n", static_cast<long long>(readEveryCell(grid).size()));
    std::printf("a11y_stall_ms=%.0f\n", longest);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return run(argc, argv);
}
