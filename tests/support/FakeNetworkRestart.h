#pragma once

#include "support/FakeMinerState.h"

#include <QString>

#include <optional>

// Where a simulated miner listens once a command has been applied: a reboot puts the static
// address of an earlier static-address command into effect; a V410 board, which takes no
// reboot after an address command, applies it at once.
namespace FakeNetworkRestart {

std::optional<QString> newAddress(const FakeMinerState &before, const FakeMinerState &after, const QString &listening);

} // namespace FakeNetworkRestart
