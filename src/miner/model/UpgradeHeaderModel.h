#pragma once

#include <QByteArray>
#include <QString>

// The 32-byte header in front of every piece of a firmware file sent over the management
// port. Multi-byte fields are little-endian; `_byteData` always holds the encoding.
//
//   0 apiVersion (1)   1 headerLen (1)   2 cmdId (2)     4 cmd (1)        5 reserved1 (3)
//   8 uid (4)         12 mmVersion (8)  20 fileSize (4) 24 offset (4)    28 payloadLen (2)
//  30 reserved2 (2)
class UpgradeHeaderModel
{
public:
    static constexpr int byteLength = 32;

    UpgradeHeaderModel(quint32 fileSize, quint32 uid);

    quint8 apiVersion() const { return m_apiVersion; }
    // 30, although the header is 32 bytes long: the receivers expect that value.
    quint8 headerLen() const { return m_headerLen; }
    quint16 cmdId() const { return m_cmdId; }
    quint8 cmd() const { return m_cmd; }
    quint32 reserved1() const { return m_reserved1; }
    quint32 uid() const { return m_uid; }
    // Literally "YYMMDDnn", not a date.
    const QByteArray &mmVersion() const { return m_mmVersion; }
    quint32 fileSize() const { return m_fileSize; }
    quint32 offset() const { return m_offset; }
    quint16 payloadLen() const { return m_payloadLen; }
    quint16 reserved2() const { return m_reserved2; }

    // Each setter writes its field into the buffer at once.
    void setCmdId(quint16 cmdId);
    void setOffset(quint32 offset);
    void setPayloadLen(quint16 payloadLen);

    const QByteArray &byteData() const { return _byteData; }
    // "UpgradeHeaderModel(apiVersion: 0x02, headerLen: 0x1e, ...)"
    QString toString() const;

private:
    void _updateByteData();

    quint8 m_apiVersion = 2;
    quint8 m_headerLen = 30;
    quint16 m_cmdId = 1;
    quint8 m_cmd = 0;
    quint32 m_reserved1 = 0; // three bytes
    quint32 m_uid;
    QByteArray m_mmVersion = QByteArrayLiteral("YYMMDDnn");
    quint32 m_fileSize;
    quint32 m_offset = 0;
    quint16 m_payloadLen = 0;
    quint16 m_reserved2 = 0;
    QByteArray _byteData;
};
