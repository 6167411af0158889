#pragma once

#include "core/network/PcNetworkInfo.h"

#include <QString>

// The computer's network settings as Linux describes them in files: the default route of
// the kernel's routing table with the mask of its interface, and the name servers of the
// resolver configuration, or of the systemd resolver's upstream file when the configuration
// points at its local stub (127.0.0.53). Blocking reads: run them off the UI thread.
class LinuxNetworkFiles
{
public:
    struct Paths
    {
        QString routeTable = QStringLiteral("/proc/net/route");
        QString resolvConf = QStringLiteral("/etc/resolv.conf");
        QString resolvedUpstream = QStringLiteral("/run/systemd/resolve/resolv.conf");
    };

    static const QString resolvedStub; // "127.0.0.53"

    static PcNetworkInfo::Interface readInterface(const Paths &paths);
    static PcNetworkInfo::Dns readDns(const Paths &paths);
    // The IPv4 mask of the named interface; empty when it has none.
    static QString interfaceMask(const QString &name);
};
