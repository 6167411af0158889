/*
 * Parses network descriptions that other code has already read, without touching files or
 * processes itself. Lines that do not fit the expected form are skipped rather than reported, so
 * broken input gives a shorter or empty result.
 */
#include "PcNetworkText.h"

#include <QRegularExpression>

#include <cstring>
#include <limits>

namespace {

constexpr uint kRouteUp = 0x0001;
constexpr uint kRouteGateway = 0x0002;

// The table prints each address as the hexadecimal of its four bytes read in host order.
QString routeAddress(quint32 value)
{
    // Copying the number back to memory restores the address order on either byte order. On a
    // little-endian machine 0100A8C0 becomes the bytes C0 A8 00 01, that is 192.168.0.1.
    unsigned char bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

} // namespace

bool PcNetworkText::isIpv4(const QString &text)
{
    static const QRegularExpression dotted(
        QRegularExpression::anchoredPattern(QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}")));
    return dotted.match(text).hasMatch();
}

std::optional<PcNetworkText::Route> PcNetworkText::defaultRoute(const QString &routeTable)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    std::optional<Route> best;
    qulonglong bestMetric = std::numeric_limits<qulonglong>::max();
    const QStringList lines = routeTable.split(QLatin1Char('\n'));
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line names them.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(space, Qt::SkipEmptyParts);
        // Mask is the eighth column, so shorter lines, such as the blank one after the last line
        // break, cannot be read.
        if (fields.size() < 8)
            continue;
        bool ok = true;
        // Gathers failures in ok, so one test below covers all four hexadecimal fields. The metric
        // is decimal and is read apart.
        const auto hex = [&ok](const QString &field) {
            bool read = false;
            const uint value = field.toUInt(&read, 16);
            ok = ok && read;
            return value;
        };
        const uint destination = hex(fields.at(1));
        const uint gateway = hex(fields.at(2));
        const uint flags = hex(fields.at(3));
        const uint mask = hex(fields.at(7));
        bool metricRead = false;
        const qulonglong metric = fields.at(6).toULongLong(&metricRead);
        if (!ok || !metricRead || destination != 0 || mask != 0 || gateway == 0)
            continue;
        // Using >= keeps the earlier of equal metrics: 600, 100, 100 picks the second line.
        // Testing best first lets a route with the largest possible metric still be taken.
        if ((flags & kRouteUp) == 0 || (flags & kRouteGateway) == 0 || (best && metric >= bestMetric))
            continue;
        best = Route{fields.at(0), routeAddress(gateway)};
        bestMetric = metric;
    }
    return best;
}

QStringList PcNetworkText::nameservers(const QString &resolvConf)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression commentMark(QStringLiteral("[#;]"));
    QStringList servers;
    for (QString line : resolvConf.split(QLatin1Char('\n'))) {
        const qsizetype comment = line.indexOf(commentMark);
        if (comment >= 0)
            line.truncate(comment);
        const QStringList words = line.split(space, Qt::SkipEmptyParts);
        // An IPv6 server such as fe80::1 fails isIpv4 and is left out.
        if (words.size() >= 2 && words.first() == u"nameserver" && isIpv4(words.at(1)))
            servers.append(words.at(1));
    }
    return servers;
}

QStringList PcNetworkText::outputLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.trimmed().split(QLatin1Char('\n'))) {
        // Trimming each line also drops the carriage return of Windows line ends.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}
