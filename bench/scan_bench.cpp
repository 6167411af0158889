// Scans a simulated farm of 2 000 miners (1 000 of each family, every reply 20 ms late)
// through the fleet controller with 30 and then 200 worker threads, and prints per run:
//   threads=N wall_s=N ideal_s=N ratio=N stall_ms=N peak_rss_mb=N cpu_us_per_request=N
// then a farm of its own with 10 000 miners (5 000 of each family) at 200 threads:
//   threads=200 miners=10000 wall_s=N ideal_s=N ratio=N stall_ms=N peak_rss_mb=N cpu_us_per_request=N
// ideal_s is this design's floor on that farm: the longest shard's miners, times the mean
// number of commands a miner costs (4 for the maker's, 3 for an Antminer), times 20 ms.
// stall_ms is the longest gap of the UI event loop during the scan beyond a 5 ms tick;
// peak_rss_mb the process's peak resident memory so far; cpu_us_per_request the process's CPU
// time during the scan (parsing and saving included) over the commands it sends. The farm runs in its own process
// (fake_farm), so neither its memory nor its threads are counted here.
#include "BenchFarm.h"
#include "StallMeter.h"

#include "core/model/Place.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kTarsio = BenchFarm::tarsio;
constexpr int kAntminer = BenchFarm::antminer;
constexpr int kDelayMs = BenchFarm::delayMs;
const QString kBase = BenchFarm::base();
const QString kSegment = QStringLiteral("127.0.10.1-254");
// The large farm's miners, and its first address.
constexpr int kLargeTarsio = 5000;
constexpr int kLargeAntminer = 5000;
const QString kLargeBase = QStringLiteral("127.111.0.1");
const QString kLargeSegment = QStringLiteral("127.111.0.1-254");

struct Run
{
    double wallS = 0;
    double stallMs = 0;
    double cpuS = 0;
};

Run scanOnce()
{
    PcHomeController controller;
    controller.onInit();
    controller.onReady();

    StallMeter stall;
    QEventLoop loop;
    QObject::connect(&controller, &PcHomeController::isScanningChanged, &loop, [&](bool scanning) {
        if (!scanning)
            loop.quit();
    });
    stall.start();
    const double cpuBefore = BenchFarm::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    controller.reScan();
    stall.mark(); // the preparation itself
    if (controller.isScanning())
        loop.exec();
    const qint64 wallMs = wall.elapsed();
    const double stallMs = stall.stop();
    const double cpuS = BenchFarm::cpuSeconds() - cpuBefore;
    controller.onClose();
    return Run{double(wallMs) / 1000.0, stallMs, cpuS};
}

} // namespace

int main(int argc, char *argv[])
{
    BenchFarm::prepareProcess();
    const BenchHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    BenchFarm farm;
    if (!farm.start(home, "scan_bench"))
        return 1;
    PlaceService *places = &farm.places();
    QTextStream out(stdout);
    const auto print = [&out](int threads, int tarsio, int antminer, const Run &run, bool showMiners) {
        const int n = tarsio + antminer;
        const int requests = tarsio * 4 + antminer * 3;
        const double commandsPerMiner = double(requests) / double(n);
        const int longestShard = static_cast<int>(std::ceil(double(n) / double(std::min(n, threads))));
        const double idealS = longestShard * commandsPerMiner * kDelayMs / 1000.0;
        out << "threads=" << threads;
        if (showMiners)
            out << " miners=" << n;
        out << " wall_s=" << QString::number(run.wallS, 'f', 2) << " ideal_s=" << QString::number(idealS, 'f', 2)
            << " ratio=" << QString::number(run.wallS / idealS, 'f', 2)
            << " stall_ms=" << QString::number(run.stallMs, 'f', 0) << " peak_rss_mb=" << QString::number(BenchFarm::peakRssMb(), 'f', 0)
            << " cpu_us_per_request=" << QString::number(run.cpuS * 1e6 / requests, 'f', 0) << Qt::endl;
    };

    if (!farm.storeScanRows(kSegment, kBase, kTarsio + kAntminer))
        return 1;
    for (int threads : {30, 200}) {
        if (!places->changeAutoScanThreadCount(threads))
            return 1;
        BenchFarm::keepWorkerThreads(threads);
        print(threads, kTarsio, kAntminer, scanOnce(), false);
    }

    // The large farm is a farm of the program's own, so the first one's miners stay out of it.
    if (!farm.addFarm(kLargeTarsio, kLargeAntminer, BenchFarm::delayMs, kLargeBase))
        return 1;
    const QString largeId = QStringLiteral("bench-large");
    if (!places->doAddPlace(Place{largeId, QStringLiteral("large"), std::nullopt}) || !places->changeCurrentPlace(largeId)
        || !farm.storeScanRows(kLargeSegment, kLargeBase, kLargeTarsio + kLargeAntminer)
        || !places->changeAutoScanThreadCount(200))
        return 1;
    print(200, kLargeTarsio, kLargeAntminer, scanOnce(), true);

    return 0;
}
