// The floor the machine itself sets for the scan and quick-action benchmarks: the same farm of
// 2 000 miners (every reply 20 ms late), the same shards, the same commands in the same order,
// sent by the plainest client there is: one thread a shard, blocking sockets, one connection a
// command, no event loop, no parsing, no log. Prints
//   floor=led threads=200 wall_s=N ideal_s=N ratio=N start_ms=N failed=N
//   floor=scan threads=N wall_s=N ideal_s=N ratio=N slowest_shard_s=N start_ms=N failed=N
// ideal_s and ratio are reckoned as scan_bench and action_bench reckon theirs, so the ratios
// compare line by line; slowest_shard_s is what this run's slowest shuffled shard costs at
// 20 ms a command, and start_ms the time until the last thread ran. failed counts commands
// that got no reply, which would make the floor a false one.
#include "BenchFarm.h"

#include "miner/worker/DescriptorTable.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTarsio = BenchFarm::tarsio;
constexpr int kAntminer = BenchFarm::antminer;
constexpr int kDelayMs = BenchFarm::delayMs;

// The scan's questions, as the scan worker asks them of each family.
const std::vector<std::string> kTarsioScan = {"estats", R"({"command":"version"})", R"({"command":"pools"})",
                                              "ascset|0,ip"};
const std::vector<std::string> kAntminerScan = {"estats", R"({"command":"stats","new_api":true})",
                                                R"({"command":"pools","new_api":true})"};
const std::vector<std::string> kLedOn = {"ascset|0,led,0-1"};

struct Miner
{
    quint32 address = 0;
    const std::vector<std::string> *commands = nullptr;
};

// Connects, sends, reads to the end of the stream; false when no reply came.
bool ask(quint32 address, const std::string &command)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(4028);
    peer.sin_addr.s_addr = htonl(address);
    qint64 received = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0
        && ::write(fd, command.data(), command.size()) == ssize_t(command.size())) {
        char buffer[16384];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            received += got;
    }
    ::close(fd);
    return received > 0;
}

struct Run
{
    double wallS = 0;
    double startMs = 0;
    int slowestShardCommands = 0;
    int failed = 0;
};

// Cut as the fan-out cuts: k = min(n, threads) shards of ceil(n / k) miners, the last shorter.
Run runShards(const std::vector<Miner> &miners, int threads)
{
    const int n = int(miners.size());
    const int per = int(std::ceil(double(n) / double(std::min(n, threads))));
    std::vector<std::thread> workers;
    std::atomic<int> failed{0};
    std::atomic<qint64> lastStartNs{0};
    Run run;
    const Clock::time_point begin = Clock::now();
    for (int from = 0; from < n; from += per) {
        const int to = std::min(from + per, n);
        int commands = 0;
        for (int i = from; i < to; ++i)
            commands += int(miners[size_t(i)].commands->size());
        run.slowestShardCommands = std::max(run.slowestShardCommands, commands);
        workers.emplace_back([&, from, to] {
            const qint64 started = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
            qint64 seen = lastStartNs.load();
            while (seen < started && !lastStartNs.compare_exchange_weak(seen, started)) {
            }
            for (int i = from; i < to; ++i) {
                for (const std::string &command : *miners[size_t(i)].commands) {
                    if (!ask(miners[size_t(i)].address, command))
                        ++failed;
                }
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    run.wallS = std::chrono::duration<double>(Clock::now() - begin).count();
    run.startMs = double(lastStartNs.load()) / 1e6;
    run.failed = failed.load();
    return run;
}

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
    // As the program does before anything else.
    DescriptorTable::reserve();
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
            << " ratio=" << fixed(led.wallS / idealS, 2) << " start_ms=" << fixed(led.startMs, 0)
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
            << " ratio=" << fixed(run.wallS / idealS, 2)
            << " slowest_shard_s=" << fixed(run.slowestShardCommands * kDelayMs / 1000.0, 2)
            << " start_ms=" << fixed(run.startMs, 0) << " failed=" << run.failed << Qt::endl;
    }
    return 0;
}
