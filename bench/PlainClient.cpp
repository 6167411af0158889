/*
 * Sends each miner its commands over blocking sockets from plain threads and measures the run as a
 * whole. runShards() cuts the miners into consecutive ranges, one thread each, and every thread
 * calls ask() for one command after another. The threads share just two atomics, the failure count
 * and the latest start time; the rest of the result is filled in by the calling thread.
 */
#include "PlainClient.h"

#include "BenchFarm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace PlainClient {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// The address is in host byte order. A reply ends when the peer closes the connection, so the call
// blocks until then.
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
    // Bytes that came before a read error still count as a reply.
    return received > 0;
}

Run runShards(const std::vector<Miner> &miners, int threads)
{
    const int n = int(miners.size());
    // 2000 miners on 200 threads give 10 each; 450 give ceil(2.25) = 3, hence only 150 threads.
    // Both counts must be at least 1.
    const int per = int(std::ceil(double(n) / double(std::min(n, threads))));
    std::vector<std::thread> workers;
    std::atomic<int> failed{0};
    std::atomic<qint64> lastStartNs{0};
    Run run;
    const double cpuBefore = BenchFarm::cpuSeconds();
    const Clock::time_point begin = Clock::now();
    for (int from = 0; from < n; from += per) {
        const int to = std::min(from + per, n);
        int commands = 0;
        for (int i = from; i < to; ++i)
            commands += int(miners[size_t(i)].commands->size());
        run.slowestShardCommands = std::max(run.slowestShardCommands, commands);
        run.commands += commands;
        // The range is copied because the loop moves on; the rest is captured by reference and
        // outlives the threads, which are joined below.
        workers.emplace_back([&, from, to] {
            const qint64 started = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
            qint64 seen = lastStartNs.load();
            // Keeps the maximum: a failed exchange reloads `seen`, and the loop ends once a later
            // start is stored.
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
    run.cpuS = BenchFarm::cpuSeconds() - cpuBefore;
    run.startMs = double(lastStartNs.load()) / 1e6;
    run.failed = failed.load();
    return run;
}

} // namespace PlainClient
