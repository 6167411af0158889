#pragma once

#include <QString>

// What a simulated maker's miner knows of the firmware sent to it: the packet stream it is
// reassembling and the last image it received whole. Only a running checksum is kept, never
// the image, so a farm of miners can take a large file at once.
struct FakeFirmware
{
    bool streaming = false;
    quint32 uid = 0;
    quint32 fileSize = 0;
    quint32 received = 0;
    int nextCmdId = 2;
    quint64 runningChecksum = 0;

    int packets = 0;   // packets accepted, all streams together
    QString fault;     // why the last stream was refused; empty when it was not
    int images = 0;    // images received whole
    qint64 imageSize = -1;
    quint64 imageChecksum = 0;
    bool failImage = false; // knob: the reply to a complete image reports a failure
    int refusePacket = -1;  // knob: >= 0, the packet with this count (from 0, all streams
                            // together) is answered with an error status and ends the stream
};

// Checks one packet against the stream: its text (two lower-case hex digits a byte), the
// header's fixed fields, the sequence number, uid, file size, offset and piece length.
// A fault ends the stream; a sequence number of 2 starts a new one.
class FirmwareReceiver
{
public:
    enum class Verdict {
        Accepted,
        Complete,
        Fault,
    };

    // `hex` is what follows "ascset|0,upgrade,".
    static Verdict take(FakeFirmware &firmware, const QString &hex);
    // The checksum the receiver keeps (64-bit FNV-1a over the image's bytes).
    static quint64 checksum(const QByteArray &bytes);
};
