/*
 * Cuts a firmware image into upgrade commands and writes them as hex text into one buffer sized in
 * advance. Reading a file ends in the same build step as bytes already in memory. Since all
 * packets but the last have equal length, a packet is later found by arithmetic, without an index.
 */
#include "FirmwarePackets.h"

#include "miner/firmware/FirmwareFile.h"
#include "miner/model/UpgradeHeaderModel.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace {

// Writes two digits per byte, such as "a3" for 0xa3, without a terminator, and returns the
// position after them so that calls can be chained. The caller provides the room.
char *writeHex(char *out, const char *bytes, qsizetype length)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < length; ++i) {
        // Unsigned, because a negative char would give a negative index into `digits`.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 0x0f];
    }
    return out;
}

QString tooLarge(qint64 size)
{
    return QStringLiteral("file of %1 bytes is larger than the %2 bytes one upgrade can carry").arg(size).arg(FirmwarePackets::maxFileSize);
}

} // namespace

const QByteArray FirmwarePackets::prefix = QByteArrayLiteral("ascset|0,upgrade,");

Result<FirmwarePackets> FirmwarePackets::build(const QByteArray &file, quint32 uid)
{
    const qint64 size = file.size();
    if (size > maxFileSize)
        return Result<FirmwarePackets>::fail(tooLarge(size));

    FirmwarePackets packets;
    packets.m_image = file;
    packets.m_uid = uid;
    packets.m_fileSize = size;
    // Rounds up: 2601 bytes give (2601 + 1299) / 1300 = 3 packets, the last carrying one byte.
    packets.m_count = (size + pieceSize - 1) / pieceSize;
    // Must match what the loop writes, which has no bounds check. For 2601 bytes it is 3 * (17 +
    // 64) + 5202 = 5445 characters.
    const qsizetype textSize = packets.m_count * (prefix.size() + 2 * UpgradeHeaderModel::byteLength) + 2 * size;
    packets.m_text.resize(textSize);

    UpgradeHeaderModel header(static_cast<quint32>(size), uid);
    char *out = packets.m_text.data();
    // Incremented before use, so the first packet carries 2; the size limit keeps the last at
    // 65535 or below, without wrapping.
    quint16 sequence = 1;
    for (qint64 offset = 0; offset < size; offset += pieceSize) {
        const qint64 length = std::min<qint64>(pieceSize, size - offset);
        header.setOffset(static_cast<quint32>(offset));
        header.setPayloadLen(static_cast<quint16>(length));
        header.setCmdId(++sequence);
        std::memcpy(out, prefix.constData(), static_cast<size_t>(prefix.size()));
        out += prefix.size();
        out = writeHex(out, header.byteData().constData(), UpgradeHeaderModel::byteLength);
        out = writeHex(out, file.constData() + offset, length);
    }
    return Result<FirmwarePackets>::ok(std::move(packets));
}

Result<FirmwarePackets> FirmwarePackets::fromFile(const QString &path, std::optional<FirmwareFile::Refusal> *refusal)
{
    const FirmwareFile::Read file = FirmwareFile::read(path, maxFileSize);
    // Also written on success, which clears a value left from an earlier call.
    if (refusal)
        *refusal = file.refusal;
    if (file.refusal)
        return Result<FirmwarePackets>::fail(file.error);
    return build(file.bytes, QRandomGenerator::system()->generate());
}

QByteArrayView FirmwarePackets::packet(qsizetype index) const
{
    if (index < 0 || index >= m_count)
        return {};
    const qsizetype start = index * fullLength;
    // The last packet may be shorter and ends with the buffer. With 2601 bytes, packet 2 starts at
    // 2 * 2681 = 5362 and has 83 characters.
    const qsizetype end = index + 1 == m_count ? m_text.size() : start + fullLength;
    return QByteArrayView(m_text).sliced(start, end - start);
}
