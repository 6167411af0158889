#pragma once

#include "core/network/PcNetworkInfo.h"

// The mask and gateway of the computer's network as Windows reports its adapters: the Wi-Fi
// adapter that is up and has a gateway, else the first other such adapter. Windows only.
class WindowsNetworkAdapters
{
public:
    WindowsNetworkAdapters() = delete;

    static PcNetworkInfo::Interface readInterface();
};
