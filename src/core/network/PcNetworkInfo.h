#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The computer's own network settings that the change-IP sheet starts from: the mask and
// gateway of the network it is on, and its IPv4 DNS servers. Every answer comes later, on
// the caller's thread, and not at all once `context` is gone; nothing here blocks the
// caller. Tests hand the fleet controller a fake with fixed values.
class PcNetworkInfo
{
public:
    struct Interface
    {
        QString mask;    // empty when the computer reports none
        QString gateway; // empty when the computer reports none
    };

    struct Dns
    {
        QStringList servers; // in their order, none when none is configured
        QString error;       // not empty: the servers could not be read
    };

    virtual ~PcNetworkInfo() = default;

    virtual void readInterface(QObject *context, std::function<void(const Interface &)> done) = 0;
    virtual void readDnsServers(QObject *context, std::function<void(const Dns &)> done) = 0;
};
