#include "FleetTestServices.h"
#include "ProcStatus.h"

#include "core/db/MachineLogDao.h"
#include "core/service/DbService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QSet>
#include <QTest>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kBase = QStringLiteral("127.100.0.1");
const QString kSegment = QStringLiteral("127.100.0.1-254");

} // namespace

// A scan over a farm where some miners send without end, send far too much, or reset the
// connection midway: the scan ends, the sound miners are stored, memory stays bounded.
class TestHostileScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 4, .antminer = 2, .base = kBase}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void scanOutlivesHostileMiners()
    {
        FakeMinerBehaviour endless;
        endless.answer = FakeMinerBehaviour::Answer::Flood;
        FakeMinerBehaviour huge = endless;
        huge.floodBytes = 100 * 1024 * 1024;
        FakeMinerBehaviour reset;
        reset.answer = FakeMinerBehaviour::Answer::ResetMidway;
        m_farm.setBehaviour(1, endless);
        m_farm.setBehaviour(2, huge);
        m_farm.setBehaviour(3, reset);
        m_farm.setBehaviour(5, endless); // an Antminer
        FleetTestServices::clearTables();
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        const qint64 residentBefore = ProcStatus::value("VmRSS") * 1024;
        QVERIFY(residentBefore > 0);

        const QList<MachineLogModel> stored = scanned();
        QSet<QString> addresses;
        for (const MachineLogModel &record : stored)
            addresses.insert(record.ip.value_or(QString()));
        QCOMPARE(addresses, (QSet<QString>{m_farm.address(0), m_farm.address(4)}));
#ifndef __SANITIZE_ADDRESS__
        // Not under the address sanitizer: its quarantine holds freed memory back on purpose.
        const qint64 growth = ProcStatus::value("VmHWM") * 1024 - residentBefore;
        QVERIFY2(growth < 100 * 1024 * 1024, qPrintable(QStringLiteral("peak grew by %1 bytes").arg(growth)));
#endif
    }

    // A miner that reports 3.9 MB in one item is stored with that field cut, its full length
    // noted; the rest of its record is whole.
    void oversizedItemIsStoredCut()
    {
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        const FakeMinerState sound = m_farm.state(0);
        FakeMinerState oversized = sound;
        oversized.cpu = QString(3'900'000, QLatin1Char('c'));
        m_farm.setState(0, oversized);
        // Megabytes of reply on a busy machine: a reply time-out of its own.
        const Timeouts saved = Timeouts::current();
        Timeouts patient = saved;
        patient.tcpReplyMs = 20000;
        Timeouts::replace(patient);
        FleetTestServices::clearTables();
        FleetTestServices::storeAddresses(kSegment, {m_farm.address(0)});

        const QList<MachineLogModel> stored = scanned();
        m_farm.setState(0, sound);
        Timeouts::replace(saved);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().cpu,
                 std::optional<QString>(QString(64 * 1024, QLatin1Char('c')) + QStringLiteral(u"…(已截断, 共 3900000 字符)")));
        QCOMPARE(stored.first().dna, std::optional<QString>(sound.dna));
    }

private:
    // Scans the stored addresses and gives the records the scan stored.
    static QList<MachineLogModel> scanned()
    {
        FakeFleetView view;
        PcHomeController controller;
        controller.setView(&view);
        controller.onInit();
        controller.onReady();
        controller.reScan();
        if (!QTest::qWaitFor([&controller] { return !controller.isScanning(); }, 120000))
            qWarning("the scan did not end");
        return FleetTestServices::db()
            .machineDao()
            .getMachineLogList(FleetTestServices::currentPlaceId(), 1, 100)
            .valueOr({});
    }

    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestHostileScan)
#include "TestHostileScan.moc"
