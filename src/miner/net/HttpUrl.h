#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The URLs the HTTP client accepts and the miners' own: "http://" + an IPv4 literal with
// decimal octets, an optional port, a path. A host name is never resolved, and a form that
// QUrl would read differently (octal octets, user info) is refused.
class HttpUrl
{
public:
    static std::optional<QUrl> parse(const QString &text);

    // "http://" + address + pathAndQuery on the miners' web port (80; tests move it).
    static QString minerUrl(const QString &address, const QString &pathAndQuery);
    static quint16 minerPort();
    // For tests only: the simulated miners serve HTTP on a port of the test's choosing.
    static void setMinerPort(quint16 port);
};
