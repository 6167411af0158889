// The floor the machine itself sets for the scan and quick-action benchmarks: the same farm of
// 2 000 miners (every reply 20 ms late), the same shards, the same commands in the same order,
// sent by the plainest client there is: one thread a shard, blocking sockets, one connection a
// command, no event loop, no parsing, no log. Prints
//   floor=led threads=200 wall_s=N ideal_s=N ratio=N cpu_us_per_request=N start_ms=N failed=N
//   floor=scan threads=N wall_s=N ideal_s=N ratio=N cpu_us_per_request=N slowest_shard_s=N start_ms=N failed=N
//   floor=upgrade miners=200 size_mb=64 threads=200 wall_s=N cpu_us_per_request=N start_ms=N failed=N
// ideal_s and ratio are reckoned as scan_bench and action_bench reckon theirs, so the ratios
// compare line by line; slowest_shard_s is what this run's slowest shuffled shard costs at
// 20 ms a command, and start_ms the time until the last thread ran. cpu_us_per_request is the
// process's CPU time during the run over the commands sent, thread starts included. failed counts commands
// that got no reply, which would make the floor a false one. The upgrade line is upgrade_bench's
// run: 200 of the maker's miners answering at once, each sent the packets of a 64 MB file and
// the reboot.
#include "BenchFarm.h"
#include "PlainClient.h"
#include "UpgradeFloor.h"

#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace {

using PlainClient::Miner;
using PlainClient::Run;
using PlainClient::runShards;

constexpr int kTarsio = BenchFarm::tarsio;
constexpr int kAntminer = BenchFarm::antminer;
constexpr int kDelayMs = BenchFarm::delayMs;
// The upgrade's farm, as upgrade_bench's: 200 of the maker's miners answering at once.
constexpr int kUpgradeMiners = 200;
constexpr int kUpgradeSizeMb = 64;
const QString kUpgradeBase = QStringLiteral("127.0.20.1");

// The scan's questions, as the scan worker asks them of each family.
const std::vector<std::string> kTarsioScan = {"estats", R"({"command":"version"})", R"({"command":"pools"})",
                                              "ascset|0,ip"};
const std::vector<std::string> kAntminerScan = {"estats", R"({"command":"stats","new_api":true})",
                                                R"({"command":"pools","new_api":true})"};
const std::vector<std::string> kLedOn = {"ascset|0,led,0-1"};

std::vector<Miner> farmMiners(bool scan)
{
    std::vector<Miner> miners;
    for (int i = 0; i < kTarsio + kAntminer; ++i) {
        const bool tarsio = i < kTarsio;
        const std::vector<std::string> *commands = !scan ? &kLedOn : tarsio ? &kTarsioScan : &kAntminerScan;
        miners.push_back({QHostAddress(FakeFarm::addressAt(BenchFarm::base(), i)).toIPv4Address(), commands});
    }
    return miners;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchFarm::prepareProcess();
    QCoreApplication app(argc, argv);
    BenchFarm farm;
    if (!farm.startFarm("client_floor", BenchFarm::Shape()))
        return 1;
    QTextStream out(stdout);
    const int n = kTarsio + kAntminer;

    {
        const Run led = runShards(farmMiners(false), 200);
        const double idealS = std::ceil(double(n) / 200.0) * kDelayMs / 1000.0;
        out << "floor=led threads=200 wall_s=" << fixed(led.wallS, 2) << " ideal_s=" << fixed(idealS, 2)
            << " ratio=" << fixed(led.wallS / idealS, 2) << " cpu_us_per_request=" << fixed(led.cpuUsPerRequest(), 0)
            << " start_ms=" << fixed(led.startMs, 0)
            << " failed=" << led.failed << Qt::endl;
    }

    // The scan shuffles its addresses before it cuts them.
    std::vector<Miner> scan = farmMiners(true);
    std::mt19937 random{std::random_device{}()};
    const double commandsPerMiner = double(kTarsio * 4 + kAntminer * 3) / double(n);
    for (int threads : {30, 200}) {
        std::shuffle(scan.begin(), scan.end(), random);
        const Run run = runShards(scan, threads);
        const double idealS = std::ceil(double(n) / double(threads)) * commandsPerMiner * kDelayMs / 1000.0;
        out << "floor=scan threads=" << threads << " wall_s=" << fixed(run.wallS, 2) << " ideal_s=" << fixed(idealS, 2)
            << " ratio=" << fixed(run.wallS / idealS, 2) << " cpu_us_per_request=" << fixed(run.cpuUsPerRequest(), 0)
            << " slowest_shard_s=" << fixed(run.slowestShardCommands * kDelayMs / 1000.0, 2)
            << " start_ms=" << fixed(run.startMs, 0) << " failed=" << run.failed << Qt::endl;
    }

    const QTemporaryDir folder;
    const QString firmware = QDir(folder.path()).filePath(QStringLiteral("bench.tfw"));
    if (!folder.isValid() || !UpgradeFloor::writeFirmware(firmware, kUpgradeSizeMb)
        || !farm.addFarm(kUpgradeMiners, 0, 0, kUpgradeBase)) {
        QTextStream(stderr) << "client_floor: the upgrade's firmware file or farm could not be made" << Qt::endl;
        return 1;
    }
    const std::optional<Run> upgrade = UpgradeFloor::run(firmware, kUpgradeBase, kUpgradeMiners, 200);
    if (!upgrade)
        return 1;
    out << "floor=upgrade miners=" << kUpgradeMiners << " size_mb=" << kUpgradeSizeMb << " threads=200 wall_s="
        << fixed(upgrade->wallS, 1) << " cpu_us_per_request=" << fixed(upgrade->cpuUsPerRequest(), 0) << " start_ms=" << fixed(upgrade->startMs, 0) << " failed=" << upgrade->failed << Qt::endl;
    return 0;
}
