#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/ScheduleRun.h"
#include "miner/worker/FanOut.h"
#include "support/FakeClock.h"
#include "support/FakeFarm.h"

#include <QTest>

namespace {

const QString kBase = QStringLiteral("127.125.0.1");
const QString kSleep = QStringLiteral("ascset|0,softoff");
const QString kWake = QStringLiteral("ascset|0,reboot,1");
const QTimeZone kZone("Europe/Berlin");

// Miners 0-4 work and 5-6 sleep in farm A, 7-9 work and 10 sleeps in farm B; 11 never
// answers and keeps a scan of farm A running.
const QList<int> kWorkingA{0, 1, 2, 3, 4};
const QList<int> kSleepingA{5, 6};
const QList<int> kWorkingB{7, 8, 9};
const QList<int> kSleepingB{10};
constexpr int kMute = 11;

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toTimeZone(kZone);
}

} // namespace

// Schedules fired by a test clock, over stored records of two farms and simulated miners.
class TestScheduleRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 12, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
        places().setClock(m_clock);
        QVERIFY(places().changeThreadDelay(0.01));
        m_farmA = FleetTestServices::currentPlaceId();
        Place farmB;
        farmB.id = QStringLiteral("farmb");
        farmB.placeName = QStringLiteral("B");
        QVERIFY(places().doAddPlace(farmB));
        m_farmB = *farmB.id;
        ServiceRegistry::instance().put<ScheduleRunner>(std::make_unique<ScheduleRun>());
    }

    void cleanupTestCase()
    {
        ServiceRegistry::instance().remove<PcHomeController>();
        ServiceRegistry::instance().remove<ScheduleRunner>();
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        FleetTestServices::clearTables();
        QVERIFY(places().changeCurrentPlace(m_farmA));
        QVERIFY(places().updateScanLoop(false));
        for (const ScheduleModel &schedule : QList<ScheduleModel>(places().scheduleList()))
            QVERIFY(places().delSchedule(schedule));
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        m_farm.clearJournals();
        storeRecords();
        ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
        m_clock.setNow(at("2026-12-16T10:00:30+01:00"));
    }

    void cleanup()
    {
        if (auto *home = ServiceRegistry::instance().find<PcHomeController>())
            home->onClose();
        QVERIFY(FanOut::endAllWorkers(10000));
        ServiceRegistry::instance().remove<PcHomeController>();
    }

    // A sleep schedule of count 3 for farm A puts three of farm A's working miners to sleep
    // and no other miner, whichever farm is current.
    void sleepActsOnItsFarmOnly_data()
    {
        QTest::addColumn<bool>("farmBCurrent");
        QTest::newRow("farm A current") << false;
        QTest::newRow("farm B current") << true;
    }

    void sleepActsOnItsFarmOnly()
    {
        QFETCH(bool, farmBCurrent);
        if (farmBCurrent)
            QVERIFY(places().changeCurrentPlace(m_farmB));
        QVERIFY(places().addSchedule(schedule(m_farmA, QStringLiteral("1"), 3)));
        fire();
        QTRY_COMPARE_WITH_TIMEOUT(received(kSleep, kWorkingA), 3, 10000);
        settle();
        QCOMPARE(received(kSleep, allMiners()), 3);
        QCOMPARE(received(kWake, allMiners()), 0);
    }

    // A wake schedule of count 10 reaches the three sleeping miners of its farm only.
    void wakePicksOnlySleepingMiners()
    {
        QVERIFY(places().addSchedule(schedule(m_farmB, QStringLiteral("2"), 10)));
        fire();
        QTRY_COMPARE_WITH_TIMEOUT(received(kWake, kSleepingB), 1, 10000);
        settle();
        QCOMPARE(received(kWake, allMiners()), 1);
        QCOMPARE(received(kSleep, allMiners()), 0);
    }

    // Switched off, the job stays and does nothing; switched on again, its next run acts.
    void disablingStopsTheEffectAndKeepsTheJob()
    {
        const ScheduleModel sleep = schedule(m_farmA, QStringLiteral("1"), 2);
        QVERIFY(places().addSchedule(sleep));
        QVERIFY(places().enableSchedule(*sleep.id, false));
        fire();
        settle();
        QCOMPARE(received(kSleep, allMiners()), 0);
        QCOMPARE(places().scheduleCronList().size(), 1);

        QVERIFY(places().enableSchedule(*sleep.id, true));
        m_clock.setNow(at("2026-12-17T10:01:00+01:00"));
        QTRY_COMPARE_WITH_TIMEOUT(received(kSleep, kWorkingA), 2, 10000);
    }

    // Deleting the farm deletes its schedules and stops their jobs; other farms keep theirs.
    void deletingTheFarmStopsItsJobs()
    {
        QVERIFY(places().addSchedule(schedule(m_farmB, QStringLiteral("1"), 3)));
        QVERIFY(places().addSchedule(schedule(m_farmA, QStringLiteral("1"), 1)));
        Place farmB;
        farmB.id = m_farmB;
        QVERIFY(places().doDelPlace(farmB));
        QCOMPARE(places().scheduleList().size(), 1);
        QCOMPARE(places().scheduleCronList().size(), 1);
        fire();
        QTRY_COMPARE_WITH_TIMEOUT(received(kSleep, kWorkingA), 1, 10000);
        settle();
        QCOMPARE(received(kSleep, kWorkingB), 0);
        // The farm is back for the next test.
        QVERIFY(places().doAddPlace(farmB));
    }

    // A run that falls due during a scan waits for its end, then acts. With `rebuilt` the
    // fleet controller is replaced meanwhile and the run acts through the new one.
    void runDuringAScanWaits_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("same controller") << false;
        QTest::newRow("controller rebuilt") << true;
    }

    void runDuringAScanWaits()
    {
        QFETCH(bool, rebuilt);
        PcHomeController *home = startScanThatWaits();
        QVERIFY(home->isScanning());

        QVERIFY(places().addSchedule(schedule(m_farmB, QStringLiteral("1"), 1)));
        fire();
        QTest::qWait(3 * Timeouts::current().scheduleScanWaitMs);
        QCOMPARE(received(kSleep, allMiners()), 0);
        if (rebuilt) {
            home->onClose();
            ServiceRegistry::instance().remove<PcHomeController>();
            ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!home->isScanning(), 30000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(received(kSleep, kWorkingB), 1, 10000);
    }

    // A run that waits for a scan asks again before it sends: once its farm or the schedule
    // itself is deleted, or the schedule is switched off, nothing reaches a miner.
    void waitingRunChecksItsScheduleAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("farm deleted") << QStringLiteral("farm");
        QTest::newRow("schedule deleted") << QStringLiteral("delete");
        QTest::newRow("schedule switched off") << QStringLiteral("disable");
    }

    void waitingRunChecksItsScheduleAgain()
    {
        QFETCH(QString, change);
        PcHomeController *home = startScanThatWaits();
        QVERIFY(home->isScanning());

        const ScheduleModel sleep = schedule(m_farmB, QStringLiteral("1"), 3);
        QVERIFY(places().addSchedule(sleep));
        fire();
        QTest::qWait(2 * Timeouts::current().scheduleScanWaitMs);
        Place farmB;
        farmB.id = m_farmB;
        farmB.placeName = QStringLiteral("B");
        if (change == QStringLiteral("farm"))
            QVERIFY(places().doDelPlace(farmB));
        else if (change == QStringLiteral("delete"))
            QVERIFY(places().delSchedule(sleep));
        else
            QVERIFY(places().enableSchedule(*sleep.id, false));
        QTRY_VERIFY_WITH_TIMEOUT(!home->isScanning(), 30000);
        QTest::qWait(3 * Timeouts::current().scheduleScanWaitMs);
        settle();
        QCOMPARE(received(kSleep, allMiners()), 0);
        if (change == QStringLiteral("farm"))
            QVERIFY(places().doAddPlace(farmB));
    }

    // With no fleet controller (the compact layout) a run ends without acting.
    void noControllerNoAction()
    {
        ServiceRegistry::instance().remove<PcHomeController>();
        QVERIFY(places().addSchedule(schedule(m_farmA, QStringLiteral("1"), 5)));
        fire();
        settle();
        QCOMPARE(received(kSleep, allMiners()), 0);
    }

private:
    static PlaceService &places() { return FleetTestServices::places(); }

    // A scan of farm A that waits for the miner that never answers.
    PcHomeController *startScanThatWaits()
    {
        FakeMinerBehaviour mute;
        mute.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(kMute, mute);
        FleetTestServices::storeAddresses(QStringLiteral("127.125.0.12"), {m_farm.address(kMute)});
        auto *home = ServiceRegistry::instance().find<PcHomeController>();
        home->reScan();
        return home;
    }

    // Fires every schedule made by schedule(): its minute has come.
    void fire() { m_clock.setNow(at("2026-12-16T10:01:00+01:00")); }

    // Long enough for stray commands to arrive.
    static void settle() { QTest::qWait(400); }

    static ScheduleModel schedule(const QString &placeId, const QString &action, qint64 count)
    {
        static int next = 0;
        ScheduleModel schedule;
        schedule.id = QStringLiteral("schedule%1").arg(++next);
        schedule.placeId = placeId;
        schedule.action = action;
        schedule.time = QStringLiteral("10:01");
        schedule.repeat = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                      QStringLiteral("7")};
        schedule.count = count;
        schedule.enable = true;
        schedule.scheduleCode = QStringLiteral("1 10 * * *");
        return schedule;
    }

    void storeRecords()
    {
        QList<MachineLogModel> records;
        const auto add = [&](const QList<int> &miners, const QString &placeId, bool working) {
            for (const int i : miners) {
                MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i),
                                                                    QStringLiteral("dna-%1").arg(i));
                record.cpu = QStringLiteral("V420");
                if (working)
                    record.systemstatu = QStringLiteral("In Work");
                else
                    record.softoff = QStringLiteral("5");
                records.append(record);
            }
        };
        add(kWorkingA, m_farmA, true);
        add(kSleepingA, m_farmA, false);
        add(kWorkingB, m_farmB, true);
        add(kSleepingB, m_farmB, false);
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
    }

    QList<int> allMiners() const
    {
        QList<int> all;
        for (int i = 0; i < m_farm.size(); ++i)
            all.append(i);
        return all;
    }

    int received(const QString &command, const QList<int> &miners) const
    {
        int count = 0;
        for (const int i : miners)
            count += int(m_farm.journal(i).count(command));
        return count;
    }

    FakeFarm m_farm;
    FakeClock m_clock{at("2026-12-16T10:00:30+01:00"), kZone};
    QString m_farmA;
    QString m_farmB;
};

QTEST_GUILESS_MAIN(TestScheduleRun)
#include "TestScheduleRun.moc"
