#pragma once

#include "miner/firmware/FirmwarePackets.h"

#include <QString>
#include <QStringList>

// The command list of one upgrade run: the firmware packets in file order, then the
// commands that follow them (the reboot). The packets stay in their shared buffer; an entry
// is made into a command text only when it is sent.
class UpgradeCommandList
{
public:
    UpgradeCommandList() = default;
    UpgradeCommandList(FirmwarePackets packets, QStringList tail)
        : m_packets(std::move(packets))
        , m_tail(std::move(tail))
    {
    }

    qsizetype size() const { return m_packets.size() + m_tail.size(); }
    QString at(qsizetype index) const
    {
        return index < m_packets.size() ? m_packets.command(index) : m_tail.value(index - m_packets.size());
    }
    // Whether a command of the tail is `command` (a packet never is one of them).
    bool containsCommand(const QString &command) const { return m_tail.contains(command); }
    const FirmwarePackets &packets() const { return m_packets; }

private:
    FirmwarePackets m_packets;
    QStringList m_tail;
};
