// Scans a simulated farm of 2 000 miners (1 000 of each family, every reply 20 ms late)
// through the fleet controller with 30 and then 200 worker threads, and prints per run:
//   threads=N wall_s=N ideal_s=N ratio=N stall_ms=N peak_rss_mb=N
// ideal_s is this design's floor on that farm: the longest shard's miners, times the mean
// number of commands a miner costs (4 for the maker's, 3 for an Antminer), times 20 ms.
// stall_ms is the longest gap of the UI event loop during the scan beyond a 5 ms tick;
// peak_rss_mb the process's peak resident memory so far. The farm runs in its own process
// (fake_farm), so neither its memory nor its threads are counted here.
#include "BenchFarm.h"

#include "core/db/ScanIpDao.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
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
const QString kBase = BenchFarm::base();
const QString kSegment = QStringLiteral("127.0.10.1-254");

struct Run
{
    double wallS = 0;
    double stallMs = 0;
};

Run scanOnce()
{
    PcHomeController controller;
    controller.onInit();
    controller.onReady();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });

    QEventLoop loop;
    QObject::connect(&controller, &PcHomeController::isScanningChanged, &loop, [&](bool scanning) {
        if (!scanning)
            loop.quit();
    });
    ticker.start();
    sinceTick.start();
    QElapsedTimer wall;
    wall.start();
    controller.reScan();
    longestGap = std::max(longestGap, sinceTick.restart()); // the preparation itself
    if (controller.isScanning())
        loop.exec();
    const qint64 wallMs = wall.elapsed();
    ticker.stop();
    controller.onClose();
    return Run{double(wallMs) / 1000.0, double(std::max<qint64>(longestGap - ticker.interval(), 0))};
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    BenchFarm farm;
    if (!farm.start(home, "scan_bench"))
        return 1;
    DbService *dbService = &farm.db();
    PlaceService *places = &farm.places();
    places->addNetworkSegment(*places->currentPlace(), kSegment, QString());
    QList<ScanIpModel> rows;
    for (int i = 0; i < kTarsio + kAntminer; ++i) {
        ScanIpModel row;
        row.placeId = places->currentPlaceId();
        row.ipSegment = kSegment;
        row.ip = FakeFarm::addressAt(kBase, i);
        row.port = 4028;
        rows.append(row);
    }
    dbService->ipDao().saveBatchScanIp(rows);

    const int n = static_cast<int>(rows.size());
    const double commandsPerMiner = double(kTarsio * 4 + kAntminer * 3) / double(n);
    QTextStream out(stdout);
    for (int threads : {30, 200}) {
        places->changeAutoScanThreadCount(threads);
        const Run run = scanOnce();
        const int longestShard = static_cast<int>(std::ceil(double(n) / double(std::min(n, threads))));
        const double idealS = longestShard * commandsPerMiner * kDelayMs / 1000.0;
        out << "threads=" << threads << " wall_s=" << QString::number(run.wallS, 'f', 2)
            << " ideal_s=" << QString::number(idealS, 'f', 2) << " ratio=" << QString::number(run.wallS / idealS, 'f', 2)
            << " stall_ms=" << QString::number(run.stallMs, 'f', 0) << " peak_rss_mb=" << QString::number(BenchFarm::peakRssMb(), 'f', 0)
            << Qt::endl;
    }

    return 0;
}
