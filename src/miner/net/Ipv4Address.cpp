#include "Ipv4Address.h"

#include <QStringView>

std::optional<QHostAddress> Ipv4Address::parse(const QString &text)
{
    const std::optional<quint32> bits = value(text);
    return bits ? std::optional(QHostAddress(*bits)) : std::nullopt;
}

std::optional<quint32> Ipv4Address::value(QStringView text)
{
    quint32 bits = 0;
    int octets = 0;
    qsizetype at = 0;
    while (octets < 4) {
        // One to three decimal digits, at most 255.
        int octet = 0;
        qsizetype digits = 0;
        while (at < text.size() && digits < 3 && text[at] >= u'0' && text[at] <= u'9') {
            octet = octet * 10 + (text[at].unicode() - u'0');
            ++digits;
            ++at;
        }
        // A fourth digit fails below, where a separator or the end must stand.
        if (digits == 0 || octet > 255)
            return std::nullopt;
        bits = (bits << 8) | static_cast<quint32>(octet);
        ++octets;
        if (octets < 4 && (at >= text.size() || text[at++] != u'.'))
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    return bits;
}

bool Ipv4Address::isNetmask(const QString &text)
{
    const auto address = parse(text);
    if (!address)
        return false;
    // Ones from the top, then zeros only: the inverted mask plus one is a power of two.
    const quint32 inverted = ~address->toIPv4Address();
    return (inverted & (inverted + 1)) == 0;
}
