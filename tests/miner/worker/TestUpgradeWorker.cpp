#include "core/util/Timeouts.h"
#include "miner/firmware/FirmwarePackets.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/UpgradeWorker.h"
#include "support/FakeFarm.h"
#include "support/FirmwareReceiver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kBase = QStringLiteral("127.121.0.1");
const QString kReboot = QStringLiteral("ascset|0,reboot,1");

struct Outcome
{
    bool finished = false;
    QStringList begun;                      // addresses of the kind-2 messages, in order
    QList<QPair<QString, QString>> results; // in arrival order
};

QByteArray firmware(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 256) % 256);
    return bytes;
}

Outcome run(const QList<ScanIpModel> &devices, const FirmwarePackets &packets)
{
    Outcome outcome;
    FanOut fanOut;
    fanOut.setAcceptsKind2(true);
    QObject::connect(&fanOut, &FanOut::kind2Received, [&outcome](quint64, const QVariant &payload) {
        outcome.begun.append(QJsonDocument::fromJson(payload.toString().toUtf8()).object().value(QStringLiteral("ip")).toString());
    });
    QObject::connect(&fanOut, &FanOut::resultsReceived, [&outcome](quint64, const QVariant &payload) {
        for (const QString &text : payload.toStringList()) {
            const QJsonObject pair = QJsonDocument::fromJson(text.toUtf8()).object();
            outcome.results.append({pair.value(QStringLiteral("key")).toString(), pair.value(QStringLiteral("value")).toString()});
        }
    });
    QObject::connect(&fanOut, &FanOut::finished, [&outcome](quint64) { outcome.finished = true; });
    const UpgradeCommandList commands(packets, {kReboot});
    if (!fanOut.start(QList<QList<ScanIpModel>>{devices}, [&commands](const QList<ScanIpModel> &shard, const QString &name) {
            return new UpgradeWorker(UpgradeMessageData{shard, commands, QString()}, name);
        }))
        return outcome;
    outcome.finished = QTest::qWaitFor([&outcome] { return outcome.finished; }, 120000);
    return outcome;
}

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
