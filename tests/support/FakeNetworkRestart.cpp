/*
 * Compares a miner's state before and after a command to tell whether it must listen elsewhere; no
 * value means it stays where it is.
 */
#include "FakeNetworkRestart.h"

namespace FakeNetworkRestart {

std::optional<QString> newAddress(const FakeMinerState &before, const FakeMinerState &after, const QString &listening)
{
    const bool rebooted = after.reboots > before.reboots;
    const bool appliedAtOnce = after.isV410() && after.staticIp != before.staticIp;
    if (!rebooted && !appliedAtOnce)
        return std::nullopt;
    // A further reboot with the same static address moves nothing, as the miner already listens
    // there.
    if (after.ipMode != QStringLiteral("Static") || after.staticIp.isEmpty() || after.staticIp == listening)
        return std::nullopt;
    return after.staticIp;
}

} // namespace FakeNetworkRestart
