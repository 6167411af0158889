#include "Ipv4Address.h"

#include <QStringView>

std::optional<QHostAddress> Ipv4Address::parse(const QString &text)
{
    const auto parts = QStringView(text).split(u'.');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    quint32 value = 0;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3) {
            return std::nullopt;
        }
        int octet = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            octet = octet * 10 + (c.unicode() - u'0');
        }
        if (octet > 255) {
            return std::nullopt;
        }
        value = (value << 8) | static_cast<quint32>(octet);
    }
    return QHostAddress(value);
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
