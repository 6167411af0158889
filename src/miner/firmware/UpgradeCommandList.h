#pragma once

#include "miner/firmware/FirmwarePackets.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// The command list of one upgrade run: the firmware packets in file order, then the
// commands that follow them (the reboot). The packets stay in their shared buffer and are
// sent from it as they are: a packet is never made into a text.
class UpgradeCommandList
{
public:
    UpgradeCommandList() = default;
    UpgradeCommandList(FirmwarePackets packets, const QStringList &tail)
        : m_packets(std::move(packets))
    {
        for (const QString &command : tail)
            m_tail.append(command.toUtf8());
    }

    qsizetype size() const { return m_packets.size() + m_tail.size(); }
    // The entry's command bytes (UTF-8), valid while this list lives.
    QByteArrayView bytesAt(qsizetype index) const
    {
        if (index < m_packets.size())
            return m_packets.packet(index);
        const qsizetype tail = index - m_packets.size();
        return tail < m_tail.size() ? QByteArrayView(m_tail.at(tail)) : QByteArrayView();
    }
    // Whether the entry is `command` of the tail.
    bool isTailCommand(qsizetype index, const QString &command) const
    {
        return index >= m_packets.size() && m_tail.value(index - m_packets.size()) == command.toUtf8();
    }
    // Whether a command of the tail is `command` (a packet never is one of them).
    bool containsCommand(const QString &command) const { return m_tail.contains(command.toUtf8()); }
    const FirmwarePackets &packets() const { return m_packets; }

private:
    FirmwarePackets m_packets;
    // The commands after the packets, as the bytes that are sent.
    QByteArrayList m_tail;
};
