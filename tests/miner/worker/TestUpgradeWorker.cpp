#include "core/util/Timeouts.h"
#include "miner/firmware/FirmwarePackets.h"
#include "miner/worker/UpgradeWorker.h"
#include "support/FakeFarm.h"
#include "support/FirmwareReceiver.h"
#include "UpgradeRun.h"

#include <QTest>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kBase = QStringLiteral("127.121.0.1");
const QString kReboot = QStringLiteral("ascset|0,reboot,1");

using UpgradeRun::firmware;
using UpgradeRun::Outcome;
using UpgradeRun::run;

} // namespace

class TestUpgradeWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
        for (int i = 0; i < 3; ++i)
            m_devices.append(device(i));
    }

    // What a miner's last result says of its upgrade, on each road.
    void resultsThatMeanUpgraded_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("upload confirmed") << "Success" << true;
        QTest::newRow("upload refused by status") << "HTTP upgrade failed: 204" << false;
        QTest::newRow("upload not answered") << "HTTP upgrade error: status code 500" << false;
        QTest::newRow("upload not confirmed") << "HTTP upgrade response invalid: busy" << false;
        QTest::newRow("last packet taken") << "STATUS=S,When=1700000001,Code=119,Msg=ASC 0 set OK,Description=cgminer 4.11.1|" << true;
        QTest::newRow("packet refused") << "STATUS=E,When=1700000001,Code=14,Msg=Invalid command,Description=cgminer 4.11.1|" << false;
        QTest::newRow("image failed") << "STATUS=S,When=1700000001,Code=119,Msg=upgrade failed,Description=cgminer 4.11.1|" << false;
        QTest::newRow("no answer") << QStringLiteral(u"未响应") << false;
    }

    void resultsThatMeanUpgraded()
    {
        QFETCH(QString, result);
        QFETCH(bool, upgraded);
        QCOMPARE(UpgradeWorker::upgraded(result), upgraded);
    }

    void init()
    {
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        for (int i = 0; i < 3; ++i)
            m_farm.setState(i, FakeMinerState::forIndex(FakeMinerFamily::Tarsio, i, m_farm.address(i)));
        m_farm.clearJournals();
    }

    // The packets reach every miner whole and in order; each reboots once, and its status
    // is the reply to the last packet.
    void packetsThenReboot()
    {
        const QByteArray file = firmware(300 * 1000 + 17);
        const Result<FirmwarePackets> packets = FirmwarePackets::build(file, 77);
        QVERIFY(packets);
        const Outcome outcome = run(m_devices, packets.value());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.begun, m_farm.addresses());
        QCOMPARE(outcome.results.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const FakeMinerState state = m_farm.state(i);
            QCOMPARE(state.received.fault, QString());
            QCOMPARE(state.received.imageSize, file.size());
            QCOMPARE(state.received.imageChecksum, FirmwareReceiver::checksum(file));
            QCOMPARE(state.reboots, 1);
            QCOMPARE(outcome.results.at(i).first, m_farm.address(i));
            QVERIFY2(outcome.results.at(i).second.contains(QStringLiteral("upgrade image of %1 bytes").arg(file.size())),
                     qPrintable(outcome.results.at(i).second));
            QCOMPARE(m_farm.journal(i).size(), packets.value().size() + 1);
            QCOMPARE(m_farm.journal(i).last(), kReboot);
        }
    }

    // A miner that goes silent mid-stream is "未响应" and never rebooted; one whose last
    // packet is answered with "failed" keeps that reply and is not rebooted either; the
    // others go on.
    void failuresStopTheMinerOnly()
    {
        FakeMinerBehaviour drop;
        drop.dropAfterPackets = 5;
        m_farm.setBehaviour(0, drop);
        FakeMinerState refusing = m_farm.state(1);
        refusing.received.failImage = true;
        m_farm.setState(1, refusing);
        const QByteArray file = firmware(20 * 1300);
        const Outcome outcome = run(m_devices, FirmwarePackets::build(file, 5).value());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.results.size(), 3);
        QCOMPARE(outcome.results.at(0).second, QStringLiteral(u"未响应"));
        QCOMPARE(m_farm.state(0).reboots, 0);
        QCOMPARE(m_farm.state(0).received.packets, 5);
        QVERIFY(outcome.results.at(1).second.contains(QLatin1String("failed")));
        QCOMPARE(m_farm.state(1).reboots, 0);
        QVERIFY(!m_farm.journal(1).contains(kReboot));
        QCOMPARE(m_farm.state(2).reboots, 1);
        QCOMPARE(m_farm.state(2).received.imageChecksum, FirmwareReceiver::checksum(file));
    }

    // A packet answered with an error status mid-stream ends that miner's upgrade: the
    // reply is its status, no further packet and no reboot go to it; the others go on.
    void refusedPacketMidStream()
    {
        FakeMinerState refusing = m_farm.state(0);
        refusing.received.refusePacket = 3;
        m_farm.setState(0, refusing);
        const QByteArray file = firmware(10 * 1300);
        const Outcome outcome = run({m_devices.at(0), m_devices.at(1)}, FirmwarePackets::build(file, 12).value());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.results.size(), 2);
        QCOMPARE(outcome.results.at(0).first, m_farm.address(0));
        const QString status = outcome.results.at(0).second;
        QVERIFY2(status.startsWith(QLatin1String("STATUS=E,")) && status.contains(QLatin1String("set failed: upgrade packet")),
                 qPrintable(status));
        QCOMPARE(m_farm.journal(0).size(), 4);
        QVERIFY(!m_farm.journal(0).contains(kReboot));
        QCOMPARE(m_farm.state(0).reboots, 0);
        QCOMPARE(m_farm.state(1).reboots, 1);
        QCOMPARE(m_farm.state(1).received.imageChecksum, FirmwareReceiver::checksum(file));
    }

    // An unanswered reboot adds "未响应" after the reply to the last packet.
    void unansweredReboot()
    {
        FakeMinerBehaviour silentOnReboot;
        silentOnReboot.dropAfterPackets = 3; // the file is three packets: only the reboot meets a closed door
        m_farm.setBehaviour(2, silentOnReboot);
        const Outcome outcome = run({m_devices.at(2)}, FirmwarePackets::build(firmware(3 * 1300), 9).value());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.results.size(), 2);
        QVERIFY(outcome.results.at(0).second.contains(QLatin1String("upgrade image")));
        QCOMPARE(outcome.results.at(1).second, QStringLiteral(u"未响应"));
    }

private:
    ScanIpModel device(int index) const
    {
        ScanIpModel d;
        d.ip = m_farm.address(index);
        d.port = m_farm.port();
        d.cpuType = QStringLiteral("A7");
        d.machineType = QStringLiteral("Tarsio");
        return d;
    }

    FakeFarm m_farm;
    QList<ScanIpModel> m_devices;
};

QTEST_GUILESS_MAIN(TestUpgradeWorker)
#include "TestUpgradeWorker.moc"
