#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reads the texts the computer describes its network with: the kernel's IPv4 routing table
// (/proc/net/route), a resolver configuration (resolv.conf) and a command's output lines.
class PcNetworkText
{
public:
    PcNetworkText() = delete;

    struct Route
    {
        QString interfaceName;
        QString gateway;
    };

    // The default route that is up and has a gateway, the one of lowest metric (the first
    // of equals); none when the table has no such route.
    static std::optional<Route> defaultRoute(const QString &routeTable);
    // The IPv4 name servers of a resolver configuration, in their order.
    static QStringList nameservers(const QString &resolvConf);
    // The trimmed lines of a command's output, empty ones left out.
    static QStringList outputLines(const QString &output);
    // True for a dotted IPv4 address of four decimal octets.
    static bool isIpv4(const QString &text);
};
