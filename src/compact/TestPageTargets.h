#pragma once

#include <QString>

// Where the developer test page sends its traffic: settings of the installation, on this
// computer's loopback unless a developer stores other values.
class TestPageTargets
{
public:
    TestPageTargets() = delete;

    static const QString probePrefixKey;      // three parts of an address, "127.0.0"
    static const QString machineAddressKey;   // an address, "127.0.0.1"
    static const QString defaultProbePrefix;
    static const QString defaultMachineAddress;

    // The stored value when it has the right form, else the default.
    static QString probePrefix();
    static QString machineAddress();
};
