/*
 * Reads the mask and gateway of one active adapter from the Windows IP Helper API, preferring
 * Wi-Fi over other kinds.
 */
#include "WindowsNetworkAdapters.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

namespace {

// An IPv4 address held in network byte order.
QString dotted(ULONG networkOrder)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &networkOrder, sizeof bytes);
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

} // namespace

PcNetworkInfo::Interface WindowsNetworkAdapters::readInterface()
{
    // Gateways are not listed unless asked for; the skipped lists are not used here.
    const ULONG flags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST
        | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the needed size into size, and the next round grows the buffer
    // to it. The adapters may change in between, hence up to three tries.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    if (result != NO_ERROR)
        return {};

    PcNetworkInfo::Interface best;
    bool bestIsWifi = false;
    bool found = false;
    for (auto *adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); adapter; adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || !adapter->FirstGatewayAddress || !adapter->FirstUnicastAddress)
            continue;
        const bool wifi = adapter->IfType == IF_TYPE_IEEE80211;
        // The first usable adapter is kept until a Wi-Fi one appears, and that one stays:
        // Ethernet, Wi-Fi, Wi-Fi gives the second.
        if (found && (bestIsWifi || !wifi))
            continue;
        // The query asked for AF_INET only, so the address is a sockaddr_in.
        const auto *gateway = reinterpret_cast<const sockaddr_in *>(adapter->FirstGatewayAddress->Address.lpSockaddr);
        ULONG mask = 0;
        if (ConvertLengthToIpv4Mask(adapter->FirstUnicastAddress->OnLinkPrefixLength, &mask) != NO_ERROR)
            continue;
        best = {dotted(mask), dotted(gateway->sin_addr.S_un.S_addr)};
        bestIsWifi = wifi;
        found = true;
    }
    return best;
}
