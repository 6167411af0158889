// Upgrades a simulated farm of 200 of the maker's miners with a 64 MB firmware file through
// the fleet controller's upgrade operation with 200 worker threads, and prints:
//   action=upgrade miners=200 size_mb=64 wall_s=N floor_wall_s=N vs_floor=N peak_rss_mb=N cpu_us_per_request=N
// wall_s runs from Upgrade to the last worker's end; floor_wall_s is the plain client's
// upgrade of the same miners with the same packets and reboot, run after it in the same
// process (see client_floor), and vs_floor the one over the other; peak_rss_mb is this
// process's peak resident memory during the program's upgrade, file reading included;
// cpu_us_per_request the process's CPU time of the upgrade over the commands it sends. Every
// miner answers at once; the farm runs in its own process (fake_farm), so its threads and
// memory are not counted here. On stderr:
// how many miners took the image whole, the packet text's size and the memory bound of
// 2.5 times the packet text plus 150 MB. `--miners N` and `--size-mb N` change the run.
#include "BenchFarm.h"
#include "BenchView.h"
#include "UpgradeFloor.h"

#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "fleet/UpgradeAction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kThreads = 200;

} // namespace

int main(int argc, char *argv[])
{
    BenchFarm::prepareProcess();
    const BenchHome home;
    if (!home.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("miners"), QStringLiteral("Simulated miners."), QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("size-mb"), QStringLiteral("Firmware size."), QStringLiteral("mb"), QStringLiteral("64")});
    parser.process(app);
    const int miners = parser.value(QStringLiteral("miners")).toInt();
    const int sizeMb = parser.value(QStringLiteral("size-mb")).toInt();
    if (miners <= 0 || sizeMb <= 0 || sizeMb > 81) {
        std::fprintf(stderr, "upgrade_bench: --miners above 0, --size-mb from 1 to 81\n");
        return 1;
    }

    BenchFarm farm;
    const BenchFarm::Shape shape{miners, 0, 0};
    if (!farm.start(home, "upgrade_bench", shape))
        return 1;
    PlaceService *places = &farm.places();
    if (!places->updateScanLoop(false) || !places->changeAutoScanThreadCount(kThreads)) {
        std::fprintf(stderr, "upgrade_bench: the preferences cannot be written\n");
        return 1;
    }

    if (!farm.storeMachines(shape))
        return 1;
    const QString path = QDir(home.path()).filePath(QStringLiteral("bench.tfw"));
    if (!UpgradeFloor::writeFirmware(path, sizeMb)) {
        std::fprintf(stderr, "upgrade_bench: the firmware file could not be written\n");
        return 1;
    }

    BenchFarm::keepWorkerThreads(kThreads);
    BenchView view;
    PcHomeController controller;
    selectAllMachines(controller, view, miners);
    UpgradeAction *upgrade = controller.upgradeAction();

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!upgrade->isLoading() && !upgrade->isUpgrading())
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    upgrade->dragUploadFile(path, QStringLiteral("bench.tfw"));
    poll.start();
    loop.exec();
    const double loadS = double(clock.elapsed()) / 1000.0;
    if (upgrade->upgradeCommands().isEmpty()) {
        std::fprintf(stderr, "upgrade_bench: the firmware file could not be read\n");
        return 1;
    }

    const double cpuBefore = BenchFarm::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    upgrade->doUpgrade();
    loop.exec();
    const double wallS = double(wall.elapsed()) / 1000.0;
    const double cpuS = BenchFarm::cpuSeconds() - cpuBefore;
    const double peakRssMb = BenchFarm::peakRssMb();
    const qsizetype requests = qsizetype(miners) * upgrade->upgradeCommands().size() + miners;

    const QString whole = QStringLiteral("upgrade image of %1 bytes").arg(qint64(sizeMb) * 1024 * 1024);
    int intact = 0;
    for (const KeyValueModel<QString> &status : upgrade->upgradeStatus())
        intact += status.value.contains(whole) ? 1 : 0;
    const double packetTextMb = double(upgrade->upgradeCommands().textSize()) / (1024.0 * 1024.0);

    const std::optional<PlainClient::Run> floor = UpgradeFloor::run(path, BenchFarm::base(), miners, kThreads);
    if (!floor)
        return 1;
    QTextStream out(stdout);
    out << "action=upgrade miners=" << miners << " size_mb=" << sizeMb << " wall_s=" << QString::number(wallS, 'f', 1)
        << " floor_wall_s=" << QString::number(floor->wallS, 'f', 1) << " vs_floor=" << QString::number(wallS / floor->wallS, 'f', 2)
        << " peak_rss_mb=" << QString::number(peakRssMb, 'f', 0)
        << " cpu_us_per_request=" << QString::number(cpuS * 1e6 / double(requests), 'f', 0) << Qt::endl;
    QTextStream(stderr) << "intact=" << intact << '/' << miners << " load_s=" << QString::number(loadS, 'f', 1)
                        << " floor_failed=" << floor->failed << " floor_cpu_us_per_request="
                        << QString::number(floor->cpuUsPerRequest(), 'f', 0) << " packets=" << upgrade->upgradeCommands().size() << " packet_text_mb="
                        << QString::number(packetTextMb, 'f', 0) << " bound_mb=" << QString::number(2.5 * packetTextMb + 150, 'f', 0)
                        << Qt::endl;

    controller.onClose();
    return intact == miners ? 0 : 2;
}
