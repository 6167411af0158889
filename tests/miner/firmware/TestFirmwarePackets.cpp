/*
 * Checks how a firmware file becomes upgrade commands: it is cut into pieces of 1300 bytes, each
 * piece goes behind a 32-byte header, and both are written as hex after a text prefix. One test
 * compares the header with bytes written out by hand; the others turn packets back into header and
 * piece and read the numbers from there. Building from bytes takes a given uid, which makes the
 * packets predictable, while loading from a file draws one.
 */
#include "miner/firmware/FirmwarePackets.h"
#include "miner/model/UpgradeHeaderModel.h"

#include <QTemporaryFile>
#include <QTest>

namespace {

// Since 31 is odd, 256 bytes in a row all differ, starting 7, 38, 69. Neighbouring pieces also
// start differently, the first with 7 and the second with 115, so swapped or shifted pieces do not
// join up to the same file.
QByteArray sample(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) % 256);
    return bytes;
}

struct Decoded
{
    QByteArray header;
    QByteArray piece;
};

// A packet back into its header and piece; the packet must be prefix + lower-case hex.
Decoded decode(QByteArrayView packet)
{
    // The packet must be at least as long as the prefix, so the empty view for an index past the
    // end must not be passed in.
    const QByteArray hex = packet.sliced(FirmwarePackets::prefix.size()).toByteArray();
    const QByteArray bytes = QByteArray::fromHex(hex);
    return {bytes.left(32), bytes.mid(32)};
}

// Reads width bytes, at most 4, with the lowest byte first. The loop starts at the highest: for 14
// 05 it takes 5, then 5 * 256 + 20 = 1300.
quint32 le(const QByteArray &bytes, int at, int width)
{
    quint32 value = 0;
    // The cast keeps bytes from 0x80 up positive. A signed char would subtract from the sum.
    for (int i = width - 1; i >= 0; --i)
        value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

class TestFirmwarePackets : public QObject
{
    Q_OBJECT

private slots:
    // The first header of a 4000-byte file, byte by byte as the receivers read it.
    void headerAgainstFixture()
    {
        const QByteArray fixture = QByteArray::fromHex("02"        // apiVersion
                                                       "1e"        // headerLen: 30
                                                       "0200"      // cmdId 2
                                                       "00"        // cmd
                                                       "000000"    // reserved1
                                                       "44332211"  // uid 0x11223344, lowest byte first
                                                       "59594d4d44446e6e" // "YYMMDDnn"
                                                       "a00f0000"  // fileSize 4000
                                                       "00000000"  // offset
                                                       "1405"      // payloadLen 1300
                                                       "0000");    // reserved2
        // fromHex() skips characters that are not hex digits, so a slip in the literal shows up
        // here as a wrong length.
        QCOMPARE(fixture.size(), 32);
        const Result<FirmwarePackets> packets = FirmwarePackets::build(sample(4000), 0x11223344);
        QVERIFY(packets);
        const QByteArray first = packets.value().packet(0).toByteArray();
        QVERIFY(first.startsWith("ascset|0,upgrade,"));
        // The prefix has 17 characters and the 32 header bytes take 64 digits.
        QCOMPARE(first.mid(17, 64), fixture.toHex());
        QCOMPARE(decode(first).header, fixture);
    }

    void freshHeader()
    {
        UpgradeHeaderModel header(4000, 0xa1b2c3d4);
        // A header starts with cmdId 1, offset 0 and payloadLen 0. The packets of a file count
        // from 2, as the fixture above shows.
        QCOMPARE(header.byteData(), QByteArray::fromHex("021e010000000000d4c3b2a159594d4d44446e6ea00f00000000000000000000"));
        QCOMPARE(header.toString(),
                 QStringLiteral("UpgradeHeaderModel(apiVersion: 0x02, headerLen: 0x1e, cmdId: 0x0001, cmd: 0x00, reserved1: 0x000000, "
                                "uid: 0xa1b2c3d4, mmVersion: YYMMDDnn, fileSize: 0x00000fa0, offset: 0x00000000, "
                                "payloadLen: 0x0000, reserved2: 0x0000)"));
        // The bytes of each value all differ, so a wrong byte order or a setter that writes to the
        // wrong place is visible: 0x01020304 appears as 04030201.
        header.setOffset(0x01020304);
        header.setPayloadLen(0x0506);
        header.setCmdId(0x0708);
        QCOMPARE(header.byteData(), QByteArray::fromHex("021e080700000000d4c3b2a159594d4d44446e6ea00f00000403020106050000"));
    }

    // Count, sequence numbers, offsets, piece lengths and packet lengths; the pieces put
    // back together are the file.
    void packets_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        // An empty file builds successfully and has no packets.
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte") << 1 << 1;
        QTest::newRow("one piece less a byte") << 1299 << 1;
        QTest::newRow("one piece") << 1300 << 1;
        QTest::newRow("one piece and a byte") << 1301 << 2;
        QTest::newRow("two pieces") << 2600 << 2;
        QTest::newRow("4000 bytes") << 4000 << 4;
        // 3145728 bytes are 2419 full pieces and a last one of 1028 bytes.
        QTest::newRow("3 MB") << 3 * 1024 * 1024 << 2420;
    }
    void packets()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        const QByteArray file = sample(size);
        const Result<FirmwarePackets> built = FirmwarePackets::build(file, 0xdeadbeef);
        QVERIFY(built);
        const FirmwarePackets &packets = built.value();
        QCOMPARE(packets.size(), count);
        QCOMPARE(packets.fileSize(), size);
        QByteArray joined;
        qsizetype textSize = 0;
        for (int i = 0; i < count; ++i) {
            const QByteArray packet = packets.packet(i).toByteArray();
            // For 4000 bytes, pieces 0 to 2 have 1300 bytes and piece 3 has min(1300, 4000 - 3900)
            // = 100, which makes a packet of 17 + 64 + 200 = 281 characters.
            const int piece = std::min(1300, size - 1300 * i);
            QCOMPARE(packet.size(), 17 + 64 + 2 * piece);
            // decode() would accept upper-case digits too, so the case is checked here.
            QCOMPARE(packet, packet.toLower());
            textSize += packet.size();
            const Decoded d = decode(packet);
            QCOMPARE(le(d.header, 2, 2), quint32(i + 2));
            QCOMPARE(le(d.header, 8, 4), 0xdeadbeefu);
            QCOMPARE(le(d.header, 20, 4), quint32(size));
            QCOMPARE(le(d.header, 24, 4), quint32(1300 * i));
            QCOMPARE(le(d.header, 28, 2), quint32(piece));
            joined += d.piece;
        }
        QCOMPARE(joined, file);
        QCOMPARE(packets.textSize(), textSize);
        // One index past the end gives an empty view, not an error.
        QVERIFY(packets.packet(count).isEmpty());
    }

    // Every byte is two digits: a piece of zeros is all "00".
    void zeroBytesKeepTwoDigits()
    {
        const Result<FirmwarePackets> packets = FirmwarePackets::build(QByteArray(5, '\0'), 0);
        QVERIFY(packets);
        QCOMPARE(packets.value().packet(0).sliced(17 + 64), QByteArrayView("0000000000"));
    }

    // One uid per file, the same in all its packets; another load draws another.
    void uidPerFile()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(sample(3000));
        // The file is read again by its name, so the buffered bytes must be written out first.
        file.flush();
        const Result<FirmwarePackets> a = FirmwarePackets::fromFile(file.fileName());
        const Result<FirmwarePackets> b = FirmwarePackets::fromFile(file.fileName());
        QVERIFY(a && b);
        QVERIFY(a.value().uid() != b.value().uid());
        for (qsizetype i = 0; i < a.value().size(); ++i)
            QCOMPARE(quint32(le(decode(a.value().packet(i)).header, 8, 4)), a.value().uid());
        QCOMPARE(decode(a.value().packet(2)).piece, sample(3000).mid(2600));
    }

    // The sequence number has 16 bits: a file past 65534 pieces is refused before it is
    // read; a missing file is an error.
    void refusals()
    {
        QTemporaryFile large;
        QVERIFY(large.open());
        // Sets the size without writing any content; the size alone must be enough for the
        // refusal.
        QVERIFY(large.resize(FirmwarePackets::maxFileSize + 1));
        const Result<FirmwarePackets> tooLarge = FirmwarePackets::fromFile(large.fileName());
        QVERIFY(!tooLarge);
        QVERIFY(tooLarge.error().contains(QString::number(FirmwarePackets::maxFileSize)));
        // The numbers start at 2, so piece 65534 carries 65535, the highest value 16 bits can
        // hold.
        QCOMPARE(FirmwarePackets::maxFileSize, qint64(65534) * 1300);
        QVERIFY(!FirmwarePackets::fromFile(QStringLiteral("/nonexistent/firmware.tfw")));
    }
};

// Nothing here waits for events, so no application object is created.
QTEST_APPLESS_MAIN(TestFirmwarePackets)
#include "TestFirmwarePackets.moc"
