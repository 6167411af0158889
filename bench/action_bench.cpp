// Runs the LED-on quick action over a simulated farm of 2 000 miners (1 000 of each family,
// every reply 20 ms late) through the fleet controller with 200 worker threads, and prints:
//   action=led threads=200 wall_s=N ideal_s=N ratio=N
// wall_s runs from the button press to the result message. ideal_s is this design's floor on
// that farm: the longest shard's miners, times the one command each, times 20 ms. The farm
// runs in its own process (fake_farm), so its threads are not counted here.
#include "core/cache/HiCache.h"
#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kTarsio = 1000;
constexpr int kAntminer = 1000;
constexpr int kDelayMs = 20;
constexpr int kThreads = 200;
const QString kBase = QStringLiteral("127.0.10.1");

// A page that only notes the result message.
class BenchView : public FleetView
{
public:
    std::function<void(const QString &)> onSnackBar;

    void alert(const QString &, const QString &) override {}
    void confirm(const QString &, const QString &, const QString &, const QString &, std::function<void(bool)> answer) override
    {
        answer(true);
    }
    void showSnackBar(const SnackBar &snackBar) override { onSnackBar(snackBar.text); }
    void openSheet(const SheetRequest &) override {}
    void closeTopSheet() override {}
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)>) override {}
    void pickFolder(const QString &, std::function<void(const QString &)>) override {}
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)>) override {}
};

bool startFarm(QProcess &farm)
{
    farm.setProgram(QStringLiteral(DORVIK_FAKE_FARM));
    farm.setArguments({QStringLiteral("--tarsio"), QString::number(kTarsio), QStringLiteral("--antminer"),
                       QString::number(kAntminer), QStringLiteral("--base"), kBase, QStringLiteral("--delay-ms"),
                       QString::number(kDelayMs), QStringLiteral("--threads"), QStringLiteral("8")});
    farm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    farm.start();
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (clock.elapsed() < 60000 && farm.state() != QProcess::NotRunning) {
        farm.waitForReadyRead(1000);
        out += farm.readAllStandardOutput();
        if (out.contains("Stop with Ctrl+C"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Preferences and the database of the run stay in a temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("dorvik-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("action_bench"));
    QDir::setCurrent(home.path());
    FakeFarm::raiseOpenFileLimit();

    QProcess farm;
    if (!startFarm(farm)) {
        std::fprintf(stderr, "action_bench: the simulated farm did not start\n");
        return 1;
    }

    if (!HiCache::preInit())
        return 1;
    Result<std::unique_ptr<DbService>> opened = DbService::init();
    if (!opened) {
        std::fprintf(stderr, "action_bench: %s\n", qPrintable(opened.error()));
        return 1;
    }
    DbService *dbService = ServiceRegistry::instance().put(std::move(opened).value());
    PlaceService *places = ServiceRegistry::instance().put(PlaceService::init(dbService->ipDao()));
    places->updateScanLoop(false);
    places->changeAutoScanThreadCount(kThreads);

    const int n = kTarsio + kAntminer;
    QList<MachineLogModel> records;
    for (int i = 0; i < n; ++i) {
        MachineLogModel record;
        record.placeId = places->currentPlaceId();
        record.ip = FakeFarm::addressAt(kBase, i);
        record.dna = QStringLiteral("dna-%1").arg(i);
        record.machineType = i < kTarsio ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
        records.append(record);
    }
    if (!dbService->machineDao().saveBatchMachineLog(records)) {
        std::fprintf(stderr, "action_bench: the machine records could not be stored\n");
        return 1;
    }

    BenchView view;
    PcHomeController controller;
    controller.setView(&view);
    controller.onInit();
    controller.onReady();
    controller.changeRowsPerPage(n);
    controller.handleTableListCheckBox(controller.dataSource()->rows(), {});

    QEventLoop loop;
    QString message;
    view.onSnackBar = [&](const QString &text) {
        message = text;
        loop.quit();
    };
    QElapsedTimer wall;
    wall.start();
    controller.onSegmentPressed(QStringLiteral("1"));
    if (message.isEmpty())
        loop.exec();
    const double wallS = double(wall.elapsed()) / 1000.0;

    const int longestShard = static_cast<int>(std::ceil(double(n) / double(std::min(n, kThreads))));
    const double idealS = longestShard * kDelayMs / 1000.0;
    QTextStream out(stdout);
    out << "action=led threads=" << kThreads << " wall_s=" << QString::number(wallS, 'f', 2)
        << " ideal_s=" << QString::number(idealS, 'f', 2) << " ratio=" << QString::number(wallS / idealS, 'f', 2)
        << Qt::endl;
    QTextStream(stderr) << "selected=" << controller.multipleMap().size() << " message=" << message.replace(u'\n', u' ')
                        << Qt::endl;

    controller.onClose();
    FanOut::endAllWorkers(10000);
    ServiceRegistry::instance().remove<PlaceService>();
    ServiceRegistry::instance().remove<DbService>();
    farm.terminate();
    farm.waitForFinished(5000);
    return 0;
}
