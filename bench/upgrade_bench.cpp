// Upgrades a simulated farm of 200 of the maker's miners with a 64 MB firmware file through
// the fleet controller's upgrade operation with 200 worker threads, and prints:
//   action=upgrade miners=200 size_mb=64 wall_s=N peak_rss_mb=N
// wall_s runs from Upgrade to the last worker's end; peak_rss_mb is this process's peak
// resident memory, file reading included. Every miner answers at once; the farm runs in
// its own process (fake_farm), so its threads and memory are not counted here. On stderr:
// how many miners took the image whole, the packet text's size and the memory bound of
// 2.5 times the packet text plus 150 MB. `--miners N` and `--size-mb N` change the run.
#include "BenchFarm.h"
#include "BenchView.h"

#include "core/service/PlaceService.h"
#include "fleet/PcHomeController.h"
#include "fleet/UpgradeAction.h"
#include "miner/worker/DescriptorTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kThreads = 200;

// Written in 1 MB pieces, so the benchmark's own memory holds no copy of the file.
bool writeFirmware(const QString &path, int sizeMb)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(1024 * 1024, '\0');
    for (int mb = 0; mb < sizeMb; ++mb) {
        for (qsizetype i = 0; i < piece.size(); ++i)
            piece[i] = static_cast<char>((i * 31 + mb * 7 + i / 4096) % 256);
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program does before anything else.
    DescriptorTable::reserve();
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
    if (!writeFirmware(path, sizeMb)) {
        std::fprintf(stderr, "upgrade_bench: the firmware file could not be written\n");
        return 1;
    }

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

    QElapsedTimer wall;
    wall.start();
    upgrade->doUpgrade();
    loop.exec();
    const double wallS = double(wall.elapsed()) / 1000.0;

    const QString whole = QStringLiteral("upgrade image of %1 bytes").arg(qint64(sizeMb) * 1024 * 1024);
    int intact = 0;
    for (const KeyValueModel<QString> &status : upgrade->upgradeStatus())
        intact += status.value.contains(whole) ? 1 : 0;
    const double packetTextMb = double(upgrade->upgradeCommands().textSize()) / (1024.0 * 1024.0);

    QTextStream out(stdout);
    out << "action=upgrade miners=" << miners << " size_mb=" << sizeMb << " wall_s=" << QString::number(wallS, 'f', 1)
        << " peak_rss_mb=" << QString::number(BenchFarm::peakRssMb(), 'f', 0) << Qt::endl;
    QTextStream(stderr) << "intact=" << intact << '/' << miners << " load_s=" << QString::number(loadS, 'f', 1)
                        << " packets=" << upgrade->upgradeCommands().size() << " packet_text_mb="
                        << QString::number(packetTextMb, 'f', 0) << " bound_mb=" << QString::number(2.5 * packetTextMb + 150, 'f', 0)
                        << Qt::endl;

    controller.onClose();
    return intact == miners ? 0 : 2;
}
