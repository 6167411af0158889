#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// The plainest client there is, the floor the benchmarks measure the program against: one
// thread a shard, blocking sockets, one connection a command, no event loop, no parsing, no log.
namespace PlainClient {

struct Miner
{
    quint32 address = 0;
    const std::vector<std::string> *commands = nullptr;
};

struct Run
{
    double cpuUsPerRequest() const { return commands > 0 ? cpuS * 1e6 / commands : 0; }
    double wallS = 0;
    // Until the last thread ran.
    double startMs = 0;
    int slowestShardCommands = 0;
    int commands = 0;
    // The process's CPU time during the run, in seconds.
    double cpuS = 0;
    // Commands that got no reply, which would make the floor a false one.
    int failed = 0;
};

// Connects to port 4028, sends, reads to the end of the stream; false when no reply came.
bool ask(quint32 address, const std::string &command);

// Cut as the fan-out cuts: k = min(n, threads) shards of ceil(n / k) miners, the last shorter;
// each shard's thread asks its miners their commands in order.
Run runShards(const std::vector<Miner> &miners, int threads);

} // namespace PlainClient
