/*
 * Checks URL text and rebuilds it in one normal form, and composes miner URLs from an address and
 * a process-wide port. Parsing splits off the host and port by hand, so that only a literal
 * address and a plain decimal port get through, before QUrl sees the text. Any doubt gives an
 * empty result instead of a corrected URL.
 */
#include "HttpUrl.h"

#include "miner/net/Ipv4Address.h"

#include <algorithm>
#include <atomic>

namespace {

// Atomic, so it can be read and set from different threads without a lock.
std::atomic<quint16> g_minerPort{80};

} // namespace

std::optional<QUrl> HttpUrl::parse(const QString &text)
{
    static const QString scheme = QStringLiteral("http://");
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = text.mid(scheme.size());
    qsizetype end = rest.size();
    // The earliest of the three ends the authority: in "host:8080?x=/y" that is the "?" at 9, not
    // the "/" at 12.
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString authority = rest.left(end);
    QString host = authority;
    int port = 80;
    const qsizetype colon = authority.indexOf(u':');
    if (colon >= 0) {
        host = authority.left(colon);
        const QString portText = authority.mid(colon + 1);
        bool ok = false;
        port = portText.toInt(&ok);
        // toInt() alone would accept a sign, as in "+80". An empty port after the colon is refused
        // too.
        const bool digitsOnly = !portText.isEmpty()
            && std::all_of(portText.cbegin(), portText.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!ok || !digitsOnly || port < 1 || port > 65535)
            return std::nullopt;
    }
    const std::optional<QHostAddress> address = Ipv4Address::parse(host);
    if (!address)
        return std::nullopt;

    // The port is left out of this text and set below, so the result carries an explicit port even
    // when it is 80.
    QUrl url(scheme + address->toString() + rest.mid(end), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    url.setPort(port);
    return url;
}

QString HttpUrl::minerUrl(const QString &address, const QString &pathAndQuery)
{
    const quint16 port = minerPort();
    // Port 80 is left out, so the usual URL stays short; parse() puts it back as the default.
    const QString authority = port == 80 ? address : address + QLatin1Char(':') + QString::number(port);
    return QStringLiteral("http://") + authority + pathAndQuery;
}

quint16 HttpUrl::minerPort()
{
    return g_minerPort.load();
}

void HttpUrl::setMinerPort(quint16 port)
{
    g_minerPort.store(port);
}
