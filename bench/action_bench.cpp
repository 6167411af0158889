// Runs the LED-on quick action over a simulated farm of 2 000 miners (1 000 of each family,
// every reply 20 ms late) through the fleet controller with 200 worker threads, and prints:
//   action=led threads=200 wall_s=N ideal_s=N ratio=N cpu_s=N cpu_us_per_request=N stall_ms=N run_stall_ms=N
// wall_s runs from the button press to the result message. ideal_s is this design's floor on
// that farm: the longest shard's miners, times the one command each, times 20 ms. stall_ms is
// the longest gap of the UI event loop beyond a 5 ms tick while the action starts: from the
// press, itself included, until every worker thread has been started; run_stall_ms the same
// until the result message. cpu_s is the process's CPU time from the press to the result
// message, cpu_us_per_request that over the one command each miner is sent. The farm runs in its own process (fake_farm), so its threads are
// not counted here.
#include "BenchFarm.h"
#include "BenchView.h"
#include "StallMeter.h"

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "miner/worker/WorkerStarter.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kTarsio = BenchFarm::tarsio;
constexpr int kAntminer = BenchFarm::antminer;
constexpr int kDelayMs = BenchFarm::delayMs;
constexpr int kThreads = 200;
const QString kBase = BenchFarm::base();

} // namespace

int main(int argc, char *argv[])
{
    BenchFarm::prepareProcess();
    const BenchHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    BenchFarm farm;
    if (!farm.start(home, "action_bench"))
        return 1;
    DbService *dbService = &farm.db();
    PlaceService *places = &farm.places();
    if (!places->updateScanLoop(false) || !places->changeAutoScanThreadCount(kThreads)) {
        std::fprintf(stderr, "action_bench: the preferences cannot be written\n");
        return 1;
    }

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

    BenchFarm::keepWorkerThreads(kThreads);
    BenchView view;
    PcHomeController controller;
    selectAllMachines(controller, view, n);

    QEventLoop loop;
    QString message;
    view.onSnackBar = [&](const QString &text) {
        message = text;
        loop.quit();
    };
    StallMeter stall;
    const double cpuBefore = BenchFarm::cpuSeconds();
    stall.start();
    QElapsedTimer wall;
    wall.start();
    controller.onSegmentPressed(QStringLiteral("1"));
    stall.mark(); // the press itself
    double startStallMs = -1;
    QTimer started;
    started.setInterval(1);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!WorkerStarter::isIdle())
            return;
        startStallMs = stall.longestMs();
        started.stop();
    });
    started.start();
    if (message.isEmpty())
        loop.exec();
    const double wallS = double(wall.elapsed()) / 1000.0;
    const double runStallMs = stall.stop();
    const double cpuS = BenchFarm::cpuSeconds() - cpuBefore;

    const int longestShard = static_cast<int>(std::ceil(double(n) / double(std::min(n, kThreads))));
    const double idealS = longestShard * kDelayMs / 1000.0;
    QTextStream out(stdout);
    out << "action=led threads=" << kThreads << " wall_s=" << QString::number(wallS, 'f', 2)
        << " ideal_s=" << QString::number(idealS, 'f', 2) << " ratio=" << QString::number(wallS / idealS, 'f', 2)
        << " cpu_s=" << QString::number(cpuS, 'f', 2) << " cpu_us_per_request=" << QString::number(cpuS * 1e6 / n, 'f', 0)
        << " stall_ms=" << QString::number(startStallMs, 'f', 0)
        << " run_stall_ms=" << QString::number(runStallMs, 'f', 0) << Qt::endl;
    QTextStream(stderr) << "selected=" << controller.multipleMap().size() << " message=" << message.replace(u'\n', u' ')
                        << Qt::endl;

    controller.onClose();
    return 0;
}
