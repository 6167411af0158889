/*
 * Decodes one hex packet, checks it against the stream held in FakeFirmware and folds its payload
 * into a running FNV-1a hash. take() first checks the text and header on their own, then their
 * place in the stream, and advances the progress fields last. A packet numbered 2 resets that
 * progress, and the packets after it must follow in order. When a piece ends exactly at the file
 * size, the size and hash are kept as the finished image's.
 */
#include "FirmwareReceiver.h"

#include <QByteArray>

namespace {

constexpr quint64 kFnvOffset = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;
constexpr int kHeaderBytes = 32;
constexpr int kPieceBytes = 1300;

// Passing the previous result back in as `hash` continues the sum, so hashing an image piece by
// piece gives the same value as checksum() over the whole.
quint64 fnv(quint64 hash, const char *bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= kFnvPrime;
    }
    return hash;
}

// Starts at the highest byte and shifts down to the lowest: 14 05 (hex) gives 0x0514, 1300. There
// is no bounds check, so the caller must have tested the size.
quint64 littleEndian(const QByteArray &bytes, int at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool lowerHex(const QString &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

FirmwareReceiver::Verdict refuse(FakeFirmware &firmware, const QString &why)
{
    // Counters and the last whole image stay as they were; only the current stream is lost.
    firmware.streaming = false;
    firmware.fault = why;
    return FirmwareReceiver::Verdict::Fault;
}

} // namespace

FirmwareReceiver::Verdict FirmwareReceiver::take(FakeFirmware &firmware, const QString &hex)
{
    // QByteArray::fromHex() skips characters that are not hex, so bad text has to be caught before
    // decoding. Empty text passes here and fails the size check below.
    if (!lowerHex(hex))
        return refuse(firmware, QStringLiteral("not lower-case hex digits in pairs"));
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.size() < kHeaderBytes)
        return refuse(firmware, QStringLiteral("shorter than a header"));
    const int apiVersion = static_cast<int>(littleEndian(bytes, 0, 1));
    const int headerLen = static_cast<int>(littleEndian(bytes, 1, 1));
    const int cmdId = static_cast<int>(littleEndian(bytes, 2, 2));
    const quint64 cmd = littleEndian(bytes, 4, 1);
    const quint64 reserved1 = littleEndian(bytes, 5, 3);
    const auto uid = static_cast<quint32>(littleEndian(bytes, 8, 4));
    const QByteArray mmVersion = bytes.mid(12, 8);
    const auto fileSize = static_cast<quint32>(littleEndian(bytes, 20, 4));
    const auto offset = static_cast<quint32>(littleEndian(bytes, 24, 4));
    const int payloadLen = static_cast<int>(littleEndian(bytes, 28, 2));
    const quint64 reserved2 = littleEndian(bytes, 30, 2);

    if (apiVersion != 2 || headerLen != 30 || cmd != 0 || reserved1 != 0 || reserved2 != 0)
        return refuse(firmware, QStringLiteral("fixed header fields"));
    if (mmVersion != "YYMMDDnn")
        return refuse(firmware, QStringLiteral("version text"));
    if (payloadLen != bytes.size() - kHeaderBytes)
        return refuse(firmware, QStringLiteral("payload length %1, piece of %2").arg(payloadLen).arg(bytes.size() - kHeaderBytes));
    // The sum is taken in 64 bits because offset plus length could wrap in 32 and slip under the
    // file size.
    if (payloadLen < 1 || payloadLen > kPieceBytes || quint64(offset) + quint64(payloadLen) > fileSize)
        return refuse(firmware, QStringLiteral("piece out of the file"));
    // This also restarts a stream that is still running. The new packet then goes through the same
    // checks as later ones.
    if (cmdId == 2) {
        if (offset != 0)
            return refuse(firmware, QStringLiteral("first packet not at offset 0"));
        firmware.streaming = true;
        firmware.uid = uid;
        firmware.fileSize = fileSize;
        firmware.received = 0;
        firmware.nextCmdId = 2;
        firmware.runningChecksum = kFnvOffset;
        firmware.fault.clear();
    }
    if (!firmware.streaming)
        return refuse(firmware, QStringLiteral("packet %1 outside a stream").arg(cmdId));
    if (cmdId != firmware.nextCmdId)
        return refuse(firmware, QStringLiteral("packet %1 where %2 was due").arg(cmdId).arg(firmware.nextCmdId));
    if (uid != firmware.uid || fileSize != firmware.fileSize)
        return refuse(firmware, QStringLiteral("uid or file size changed"));
    if (offset != firmware.received)
        return refuse(firmware, QStringLiteral("offset %1 where %2 was due").arg(offset).arg(firmware.received));
    // A file of 3000 bytes comes as 1300, 1300 and 400: the third piece starts at 2600 and ends at
    // 3000, so it alone may be short.
    const bool last = offset + quint32(payloadLen) == fileSize;
    if (!last && payloadLen != kPieceBytes)
        return refuse(firmware, QStringLiteral("short piece before the end"));

    firmware.runningChecksum = fnv(firmware.runningChecksum, bytes.constData() + kHeaderBytes, payloadLen);
    firmware.received += quint32(payloadLen);
    ++firmware.nextCmdId;
    ++firmware.packets;
    if (!last)
        return Verdict::Accepted;
    firmware.streaming = false;
    ++firmware.images;
    firmware.imageSize = fileSize;
    firmware.imageChecksum = firmware.runningChecksum;
    return Verdict::Complete;
}

quint64 FirmwareReceiver::checksum(const QByteArray &bytes)
{
    return fnv(kFnvOffset, bytes.constData(), bytes.size());
}
