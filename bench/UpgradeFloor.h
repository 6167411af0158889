#pragma once

#include "PlainClient.h"

#include <QString>

#include <optional>

// The firmware upgrade as the plain client makes it, the floor of upgrade_bench: the packets
// of the file as the program cuts them, then the reboot, to each of the maker's miners of the
// farm from `base` on, one connection a packet, one thread a shard.
namespace UpgradeFloor {

// A firmware file of `sizeMb` megabytes, written in 1 MB pieces so the benchmark's own memory
// holds no copy of it.
bool writeFirmware(const QString &path, int sizeMb);

// No run when the file cannot be cut into packets.
std::optional<PlainClient::Run> run(const QString &path, const QString &base, int miners, int threads);

} // namespace UpgradeFloor
