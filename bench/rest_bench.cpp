// Scans a farm of 400 sound miners and 28 broken ones among them (replies of 100 MB and of
// 4 MiB, a million items, nesting a million deep, a trickle, a flood without end) with 200
// worker threads, again and again in one process, as an auto-scan does for days. After each
// scan has ended it prints:
//   scan=N wall_s=N rest_rss_mb=N
// rest_rss_mb is the resident memory once the scan is over and the window's loop has had a
// moment; it should not grow with the number of scans. The farm runs in its own process
// (fake_farm), so its memory is not counted here.
#include "BenchFarm.h"

#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTextStream>

#include <unistd.h>

namespace {

constexpr int kScans = 8;
constexpr int kThreads = 200;
const BenchFarm::Shape kShape{.tarsio = 214, .antminer = 214, .delayMs = 0, .hostile = 28};
const QString kSegment = QStringLiteral("127.0.10.1-254");
// Time for the workers' last deferred deletions and the database thread's checkpoint.
constexpr int kSettleMs = 2000;

// Resident memory now (not the peak), in megabytes.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

void scan(PcHomeController &controller)
{
    QEventLoop loop;
    const QMetaObject::Connection ended
        = QObject::connect(&controller, &PcHomeController::isScanningChanged, &loop, [&](bool scanning) {
              if (!scanning)
                  loop.quit();
          });
    controller.reScan();
    if (controller.isScanning())
        loop.exec();
    QObject::disconnect(ended);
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
    if (!farm.start(home, "rest_bench", kShape) || !farm.storeScanRows(kSegment, BenchFarm::base(), kShape.tarsio + kShape.antminer)
        || !farm.places().changeAutoScanThreadCount(kThreads))
        return 1;
    BenchFarm::keepWorkerThreads(kThreads);

    QTextStream out(stdout);
    out << "before rest_rss_mb=" << QString::number(residentMb(), 'f', 0) << Qt::endl;
    // One controller for every scan, as the window keeps one.
    PcHomeController controller;
    controller.onInit();
    controller.onReady();
    for (int i = 1; i <= kScans; ++i) {
        QElapsedTimer wall;
        wall.start();
        scan(controller);
        const double wallS = double(wall.elapsed()) / 1000.0;
        QEventLoop settle;
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec();
        out << "scan=" << i << " wall_s=" << QString::number(wallS, 'f', 1)
            << " rest_rss_mb=" << QString::number(residentMb(), 'f', 0) << Qt::endl;
    }
    controller.onClose();
    return 0;
}
