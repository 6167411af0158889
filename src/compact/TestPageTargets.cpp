/*
 * Reads the test page's two network targets from the cache at each call and falls back to loopback
 * when a value is missing or malformed.
 */
#include "TestPageTargets.h"

#include "core/cache/HiCache.h"
#include "miner/net/Ipv4Address.h"

const QString TestPageTargets::probePrefixKey = QStringLiteral("testPageProbePrefixKey");
const QString TestPageTargets::machineAddressKey = QStringLiteral("testPageMachineAddressKey");
const QString TestPageTargets::defaultProbePrefix = QStringLiteral("127.0.0");
const QString TestPageTargets::defaultMachineAddress = QStringLiteral("127.0.0.1");

QString TestPageTargets::probePrefix()
{
    const QString stored = HiCache::getInstance().get<QString>(probePrefixKey).value_or(QString());
    // A prefix is an address without its last part.
    return Ipv4Address::parse(stored + QStringLiteral(".0")) ? stored : defaultProbePrefix;
}

QString TestPageTargets::machineAddress()
{
    const QString stored = HiCache::getInstance().get<QString>(machineAddressKey).value_or(QString());
    return Ipv4Address::parse(stored) ? stored : defaultMachineAddress;
}
