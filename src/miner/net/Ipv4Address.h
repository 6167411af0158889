#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

// Reads an IPv4 literal as four decimal octets. QHostAddress would read "010" as octal and
// accept shortened forms; a miner address is always the plain dotted form, and a host name is
// never looked up.
class Ipv4Address
{
public:
    static std::optional<QHostAddress> parse(const QString &text);
    // The same, as the address's 32 bits in host order.
    static std::optional<quint32> value(QStringView text);
    // A dotted subnet mask: leading ones, then zeros only.
    static bool isNetmask(const QString &text);
};
