#pragma once

#include "core/util/Result.h"
#include "miner/firmware/FirmwareFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The packet commands of one firmware file: "ascset|0,upgrade," + the 32-byte header + a
// piece of up to 1300 bytes of the file, every byte as two lower-case hex digits.
//
// All packets live back to back in one buffer, made once, beside the image they carry. A copy shares that buffer
// (implicit sharing, safe across threads), so every worker of an upgrade reads the same
// packets and none holds a copy of its own.
class FirmwarePackets
{
public:
    static constexpr int pieceSize = 1300;
    static const QByteArray prefix;
    // The sequence number is 16 bits and the first packet carries 2.
    static constexpr qint64 maxPackets = 65535 - 1;
    static constexpr qint64 maxFileSize = maxPackets * pieceSize;

    FirmwarePackets() = default;

    // The packets of the file's bytes with that uid; a file too large for the sequence
    // number is refused. An empty file gives no packet.
    static Result<FirmwarePackets> build(const QByteArray &file, quint32 uid);
    // Reads the file (FirmwareFile: a regular file, not empty, within the bound) and builds
    // its packets with a uid drawn at random; `refusal` gets why the file was refused.
    static Result<FirmwarePackets> fromFile(const QString &path, std::optional<FirmwareFile::Refusal> *refusal = nullptr);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The packet's command bytes, a view of the shared buffer: valid while this object, or a
    // copy of it, lives. Sent as they are, with no copy of their own.
    QByteArrayView packet(qsizetype index) const;
    quint32 uid() const { return m_uid; }
    qint64 fileSize() const { return m_fileSize; }
    // The bytes the packets carry, shared as the packets are: what an HTTP upload sends,
    // so every road of a run sends the same image.
    const QByteArray &image() const { return m_image; }
    // Characters of all packets together.
    qsizetype textSize() const { return m_text.size(); }

private:
    static constexpr int fullLength = 17 + 2 * 32 + 2 * pieceSize;

    QByteArray m_text;
    QByteArray m_image;
    qsizetype m_count = 0;
    quint32 m_uid = 0;
    qint64 m_fileSize = 0;
};
