/*
 * Keeps a fixed-size byte buffer in step with the header's fields. The constructor zero-fills the
 * buffer and encodes every field once; after that each setter stores its value and rewrites only
 * its own bytes. The buffer is therefore current after any setter, with no separate encoding step
 * to call.
 */
#include "UpgradeHeaderModel.h"

namespace {

// Lowest byte first: 0x1234 with width 2 puts 0x34 at `at` and 0x12 after it. Bits above the width
// are dropped, and the caller must keep at + width inside the buffer.
void putLittleEndian(QByteArray &buffer, int at, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        buffer[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

QString hex(quint64 value, int digits)
{
    // The digit count is a minimum filled with zeros: 30 with two digits gives 1e, and 1 with four
    // gives 0001.
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

} // namespace

UpgradeHeaderModel::UpgradeHeaderModel(quint32 fileSize, quint32 uid)
    : m_uid(uid)
    , m_fileSize(fileSize)
    , _byteData(byteLength, '\0')
{
    _updateByteData();
}

void UpgradeHeaderModel::setCmdId(quint16 cmdId)
{
    m_cmdId = cmdId;
    putLittleEndian(_byteData, 2, m_cmdId, 2);
}

void UpgradeHeaderModel::setOffset(quint32 offset)
{
    m_offset = offset;
    putLittleEndian(_byteData, 24, m_offset, 4);
}

void UpgradeHeaderModel::setPayloadLen(quint16 payloadLen)
{
    m_payloadLen = payloadLen;
    putLittleEndian(_byteData, 28, m_payloadLen, 2);
}

void UpgradeHeaderModel::_updateByteData()
{
    putLittleEndian(_byteData, 0, m_apiVersion, 1);
    putLittleEndian(_byteData, 1, m_headerLen, 1);
    putLittleEndian(_byteData, 2, m_cmdId, 2);
    putLittleEndian(_byteData, 4, m_cmd, 1);
    // Only the low three bytes of this 32-bit member are written, since uid starts at byte 8.
    putLittleEndian(_byteData, 5, m_reserved1, 3);
    putLittleEndian(_byteData, 8, m_uid, 4);
    // Cut or zero-padded to exactly eight bytes, because a replacement of another length would
    // shift every field behind it.
    _byteData.replace(12, 8, m_mmVersion.left(8).leftJustified(8, '\0'));
    putLittleEndian(_byteData, 20, m_fileSize, 4);
    putLittleEndian(_byteData, 24, m_offset, 4);
    putLittleEndian(_byteData, 28, m_payloadLen, 2);
    putLittleEndian(_byteData, 30, m_reserved2, 2);
}

QString UpgradeHeaderModel::toString() const
{
    return QStringLiteral("UpgradeHeaderModel(apiVersion: 0x") + hex(m_apiVersion, 2) + QStringLiteral(", headerLen: 0x")
        + hex(m_headerLen, 2) + QStringLiteral(", cmdId: 0x") + hex(m_cmdId, 4) + QStringLiteral(", cmd: 0x") + hex(m_cmd, 2)
        + QStringLiteral(", reserved1: 0x") + hex(m_reserved1, 6) + QStringLiteral(", uid: 0x") + hex(m_uid, 8)
        + QStringLiteral(", mmVersion: ") + QString::fromLatin1(m_mmVersion) + QStringLiteral(", fileSize: 0x")
        + hex(m_fileSize, 8) + QStringLiteral(", offset: 0x") + hex(m_offset, 8) + QStringLiteral(", payloadLen: 0x")
        + hex(m_payloadLen, 4) + QStringLiteral(", reserved2: 0x") + hex(m_reserved2, 4) + QLatin1Char(')');
}
