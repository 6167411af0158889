/*
 * Runs whole scans through the home controller against five simulated miners on loopback
 * addresses, with a test database behind it. A test stores addresses, calls reScan(), and waits
 * with Qt's retry macros, since the work is done on other threads. It then compares the stored
 * records, the controller's counters, the fake view's alerts and the miners' journals of received
 * commands. The farm and the services live for the whole run. init() resets tables, miner
 * behaviours and journals, while a test that alters miner states, places, pools, triggers or
 * thread counts puts them back itself.
 */
#include "FleetTestServices.h"

#include "AppLog.h"

#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/i18n/Translator.h"
#include "core/model/Place.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace {

// The key under which the tests store their addresses. The failure test switches this same segment
// off and on, so both uses must give identical text.
const QString kSegment = QStringLiteral("127.41.0.1-254");
const QString kDeadAddress = QStringLiteral("127.41.9.1"); // nothing listens there

// Reads through whichever farm is current at the call, one page of up to 100 records. A failed
// query yields an empty list, so a database error shows up in the callers as missing records.
QList<MachineLogModel> currentFarmRecords()
{
    return FleetTestServices::db().machineDao().getMachineLogList(FleetTestServices::currentPlaceId(), 1, 100).valueOr({});
}

} // namespace

// A scan of a farm of simulated miners through the controller, with a fake page.
class TestPcHomeControllerScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 2, .base = QStringLiteral("127.41.0.1")}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // The workers must have ended before the services are torn down, because a scan's workers
        // can outlive the controller call that started them.
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        FleetTestServices::clearTables();
        // With the loop off a test begins without automatic scans; those about the timer switch it
        // on before onInit().
        QVERIFY(FleetTestServices::places().updateScanLoop(false));
        // This resets how a miner answers, not what it reports. Changes made with setState()
        // survive into the next test unless that test restores them.
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        // Tests count commands such as estats per miner, so entries from an earlier scan would
        // spoil those counts.
        m_farm.clearJournals();
    }

    void scansAMixedFarm()
    {
        FakeMinerBehaviour mute;
        mute.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(2, mute);
        // Five miners, a dead address and a repeat of miner 0 make seven entries but six different
        // addresses, hence the scan total of 6 below.
        QStringList addresses = m_farm.addresses();
        addresses << kDeadAddress << m_farm.address(0); // a dead one and a duplicate
        FleetTestServices::storeAddresses(kSegment, addresses);
        MachineLogDao &dao = FleetTestServices::db().machineDao();
        const QString current = FleetTestServices::currentPlaceId();
        // One record belongs to another farm and must survive the scan; the other is an old one of
        // the current farm, at an address not being scanned, and must disappear.
        QVERIFY(dao.saveBatchMachineLog({FleetTestServices::machine(QStringLiteral("other-farm"), QStringLiteral("127.41.8.1"), QStringLiteral("other")),
                                         FleetTestServices::machine(current, QStringLiteral("127.41.8.2"), QStringLiteral("stale"))})
                    .isOk());

        FakeFleetView view;
        PcHomeController controller;
        controller.setView(&view);
        controller.onInit();
        controller.onReady();
        QCOMPARE(controller.totalCount(), 1);
        // A search left over from before the scan. It matches just the old record, so reScan() has
        // to empty it.
        controller.searchController()->setText(QStringLiteral("127.41.8.2"));
        QList<int> progress;
        QStringList idsAfterLastBatch;
        // A progress report empties the id list before its own ids are added. At the end the list
        // therefore holds what was announced from the last progress report on, which lets the test
        // prove that the table was refreshed after the final batch.
        connect(&controller, &PcHomeController::updated, this, [&](const QStringList &ids) {
            if (ids.contains(QStringLiteral("scan_progress_indicator"))) {
                progress.append(controller.scanDone());
                idsAfterLastBatch.clear();
            }
            idsAfterLastBatch += ids;
        });

        controller.reScan();

        // The flag must already be up when reScan() returns, before the addresses have been read;
        // the total follows later and has to be waited for.
        QVERIFY(controller.isScanning());
        QCOMPARE(controller.searchController()->text(), QString());
        // The addresses are read on the database thread.
        QTRY_COMPARE(controller.scanTotal(), 6);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);

        const QList<MachineLogModel> stored = currentFarmRecords();
        QHash<QString, MachineLogModel> byIp;
        for (const MachineLogModel &record : stored)
            byIp.insert(record.ip.value_or(QString()), record);
        // Miner 2 never answers and nothing listens at the dead address, so neither leaves a
        // record.
        QCOMPARE(QSet<QString>(byIp.keyBegin(), byIp.keyEnd()),
                 (QSet<QString>{m_farm.address(0), m_farm.address(1), m_farm.address(3), m_farm.address(4)}));
        for (int i : {0, 1, 3, 4}) {
            const MachineLogModel record = byIp.value(m_farm.address(i));
            QCOMPARE(record.placeId, current);
            // An Antminer's identity is its first hash board's serial number.
            const QString dna = m_farm.state(i).dna + (i < 3 ? QString() : QStringLiteral("0"));
            QCOMPARE(record.dna.value_or(QString()), dna);
            QCOMPARE(record.machineType, i < 3 ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机"));
            QVERIFY(record.updateAt.has_value());
        }
        // The farm's old record made way; another farm's record survives, and the pager
        // counts the current farm only.
        QVERIFY(!byIp.contains(QStringLiteral("127.41.8.2")));
        // Four scanned records plus the one of the other farm. This count also catches a duplicate
        // row for one address, which the hash keyed by address would hide.
        QCOMPARE(dao.selectCount().valueOr(-1), 5);
        QCOMPARE(controller.totalCount(), 4);

        // The counters are back at 0 once the scan is over, so the progress has to be collected
        // while it runs. The last value is 6 although four miners were stored: addresses without
        // an answer count as done too.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 6);
        QCOMPARE(controller.scanDone(), 0);
        QCOMPARE(controller.scanTotal(), 0);
        QVERIFY(idsAfterLastBatch.contains(QStringLiteral("data_table")));
        QCOMPARE(controller.dataSource()->rowCount(), 4);
        QCOMPARE(view.alerts, QStringList());
        // The duplicate address was asked once.
        QCOMPARE(m_farm.journal(0).count(QStringLiteral("estats")), 1);
    }

    void tickDuringAScanStartsNone()
    {
        FakeMinerBehaviour mute;
        mute.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(2, mute); // keeps the scan running for two reply time-outs
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        PlaceService &places = FleetTestServices::places();
        QVERIFY(places.changeAutoScan(5));
        QVERIFY(places.updateScanLoop(true));
        // The interval is stored in minutes, and the tests' shortened minute turns five of them
        // into a short wait.
        const qint64 tickMs = 5 * qint64(Timeouts::current().autoScanMinuteMs);

        PcHomeController controller;
        controller.onInit();
        QVERIFY(controller.hasScanTimer());
        QList<int> estatsAtEnd;
        // The timer is stopped and the journals are counted inside the signal that ends the scan.
        // Waiting for the flag in the test body instead would leave room for a tick to start
        // another scan and raise the counts.
        connect(&controller, &PcHomeController::isScanningChanged, this, [&](bool scanning) {
            if (scanning)
                return;
            controller.stopScanTimer();
            for (int i = 0; i < m_farm.size(); ++i)
                estatsAtEnd.append(static_cast<int>(m_farm.journal(i).count(QStringLiteral("estats"))));
        });
        QElapsedTimer clock;
        clock.start();

        controller.reScan();
        QTRY_VERIFY_WITH_TIMEOUT(!estatsAtEnd.isEmpty(), 30000);

        // Without this check the counts below could pass simply because no tick fell within the
        // scan.
        QVERIFY2(clock.elapsed() > 2 * tickMs, "the scan outlasted several ticks");
        // One estats per miner, the mute one included, since it receives the command without
        // replying. A second scan started by a tick would have made some counts 2.
        QCOMPARE(estatsAtEnd, QList<int>(m_farm.size(), 1));
        QVERIFY(!controller.hasScanTimer());
    }

    void tickWithTheSwitchOffCancelsTheTimer()
    {
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        PlaceService &places = FleetTestServices::places();
        QVERIFY(places.changeAutoScan(5));
        QVERIFY(places.updateScanLoop(true));
        PcHomeController controller;
        controller.onInit();
        QVERIFY(controller.hasScanTimer());

        // The switch goes off while the timer is already running, so its disappearance is waited
        // for, not expected at once.
        QVERIFY(places.updateScanLoop(false));

        QTRY_VERIFY(!controller.hasScanTimer());
        QVERIFY(!controller.isScanning());
        // An empty journal shows that miner 0 was sent nothing: the timer went away without a scan
        // first.
        QCOMPARE(m_farm.journal(0), QStringList());
    }

    // Each row breaks one step that comes before any miner is asked. The database row expects no
    // alert at all, unlike the two rows where data is merely absent.
    void failureBeforeTheWorkersClearsTheFlag_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("no enabled segment") << "segment" << QStringList{QStringLiteral(u"注意|无IP Segment数据")};
        QTest::newRow("no address") << "address" << QStringList{QStringLiteral(u"无IP数据|")};
        QTest::newRow("database error") << "database" << QStringList{};
    }
    void failureBeforeTheWorkersClearsTheFlag()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, alerts);
        PlaceService &places = FleetTestServices::places();
        // The addresses are stored in every row, so that the single thing broken below is the
        // cause of the failure.
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fleet-test"));
        if (failure == u"segment")
            QVERIFY(places.enableSegment(QString(), kSegment, false));
        else if (failure == u"address")
            QSqlQuery(QStringLiteral("DELETE FROM tb_ip_parse"), db);
        else
            QSqlQuery(QStringLiteral("ALTER TABLE tb_ip_parse RENAME TO tb_ip_parse_away"), db);
        const QString current = FleetTestServices::currentPlaceId();
        // This record tells whether a failed start leaves the old results alone: the farm's
        // records may be replaced only when there is something to scan.
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog({FleetTestServices::machine(current, QStringLiteral("127.41.8.3"), QStringLiteral("kept"))}).isOk());

        FakeFleetView view;
        PcHomeController controller;
        controller.setView(&view);
        controller.onInit();
        controller.reScan();

        QTRY_VERIFY(!controller.isScanning());
        QCOMPARE(controller.scanTotal(), 0);
        QCOMPARE(controller.scanDone(), 0);
        QCOMPARE(view.alerts, alerts);
        QCOMPARE(currentFarmRecords().size(), 1); // the table untouched

        // Undoes the damage of whichever row ran; enabling the segment again changes nothing for
        // the other two. The table must have its name back before addresses are stored in it.
        QVERIFY(places.enableSegment(QString(), kSegment, true));
        if (failure == u"database")
            QSqlQuery(QStringLiteral("ALTER TABLE tb_ip_parse_away RENAME TO tb_ip_parse"), db);
        // Nothing stays blocked: the next scan runs.
        FleetTestServices::storeAddresses(kSegment, {m_farm.address(0)});
        controller.reScan();
        // A flag left up by the failed attempt would not prove a new start here, which is why the
        // test first waited for it to drop.
        QVERIFY(controller.isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);
    }

    void tickTimeHasTwelveHourHours_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // Hour 0 is written as 12, noon stays 12 and 13 becomes 01. The text has no morning or
        // afternoon mark, so 00:05:09 and 12:05:09 would read the same.
        QTest::newRow("midnight") << QTime(0, 5, 9) << "2024-03-07 12:05:09";
        QTest::newRow("morning") << QTime(9, 30, 0) << "2024-03-07 09:30:00";
        QTest::newRow("noon") << QTime(12, 0, 1) << "2024-03-07 12:00:01";
        QTest::newRow("afternoon") << QTime(13, 7, 0) << "2024-03-07 01:07:00";
        QTest::newRow("last minute") << QTime(23, 59, 59) << "2024-03-07 11:59:59";
    }
    void tickTimeHasTwelveHourHours()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(PcHomeController::scanTickTime(QDateTime(QDate(2024, 3, 7), time)), text);
    }

    // Slow miners in shards far smaller than a hundred addresses: progress and rows show
    // while the shards still run, and every miner is stored once. Every miner is held back
    // but the first that each shard asks, until the rows show: no shard can end before.
    void slowShardsShowTheirBatchesAsTheyCome()
    {
        // A held miner answers once it is let go, however long that takes.
        const Timeouts shortened = Timeouts::current();
        Timeouts patient = shortened;
        patient.tcpReplyMs = 60000;
        Timeouts::replace(patient);
        // The guard keeps a reference to the saved values, so they must be declared before it. It
        // also restores them when a failed check leaves the test early.
        const auto restoreTimeouts = qScopeGuard([&shortened] { Timeouts::replace(shortened); });
        FakeMinerBehaviour slow;
        // A miner's replies take longer than a window waits: each miner ends a window.
        slow.delayMs = Timeouts::current().scanBatchWaitMs / 2;
        FakeMinerBehaviour held = slow;
        held.held = true;
        m_farm.setBehaviourAll(held);
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        PlaceService &places = FleetTestServices::places();
        const int threads = PlaceService::defaultThreadCount();
        constexpr int kShards = 2;
        QVERIFY(places.changeAutoScanThreadCount(kShards));
        const auto restore = qScopeGuard([&] { QVERIFY(places.changeAutoScanThreadCount(threads)); });
        PcHomeController controller;
        controller.onInit();
        int progressWhileScanning = 0;
        qsizetype rowsWhileScanning = 0;
        // Updates count only while the scan runs and some miner's journal is still empty. That
        // rules out a result that first shows up when all the work is finished.
        connect(&controller, &PcHomeController::updated, this, [&](const QStringList &) {
            // A miner of the shards is still to be asked.
            bool unasked = false;
            for (int i = 0; i < m_farm.size(); ++i)
                unasked = unasked || m_farm.journal(i).isEmpty();
            if (controller.isScanning() && unasked) {
                progressWhileScanning = std::max(progressWhileScanning, controller.scanDone());
                rowsWhileScanning = std::max(rowsWhileScanning, controller.dataSource()->rows().size());
            }
        });

        controller.reScan();
        // The addresses are shuffled: the shards' first miners are the ones asked now.
        QList<int> first;
        // The list is rebuilt at each poll, because connections arrive at different moments. Two
        // waiting connections mean that both shards have reached their first miner.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                first.clear();
                for (int i = 0; i < m_farm.size(); ++i)
                    if (m_farm.hasWaitingConnection(i))
                        first.append(i);
                return first.size() == kShards;
            }(),
            60000);
        // Only these two are let go. The other three stay held until progress and rows have been
        // seen, which makes the outcome independent of machine speed.
        for (int i : first)
            m_farm.setBehaviour(i, slow);
        QTRY_VERIFY_WITH_TIMEOUT(progressWhileScanning > 0 && rowsWhileScanning > 0, 60000);
        m_farm.setBehaviourAll(slow);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 60000);

        QStringList stored;
        for (const MachineLogModel &record : currentFarmRecords())
            stored.append(record.ip.value_or(QString()));
        // Sorted lists are compared, not sets, so a miner stored twice would fail the test.
        stored.sort();
        QStringList expected = m_farm.addresses();
        expected.sort();
        QCOMPARE(stored, expected);
        QCOMPARE(controller.totalCount(), m_farm.size());
    }

    void noThreadToScanWithClearsTheFlag()
    {
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        PlaceService &places = FleetTestServices::places();
        const int threads = PlaceService::defaultThreadCount();
        QVERIFY(places.changeAutoScanThreadCount(0)); // a stored count that gives no shard
        PcHomeController controller;
        controller.onInit();

        controller.reScan();

        // There are addresses but no worker to finish the scan, so the controller itself has to
        // lower the flag.
        QTRY_VERIFY(!controller.isScanning());
        QCOMPARE(controller.scanTotal(), 0);
        QVERIFY(places.changeAutoScanThreadCount(threads));
        controller.reScan();
        QVERIFY(controller.isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);
    }

    // Removal stops the auto-scan timer only: a scan still running goes on and saves.
    void closeLeavesARunningScanSaving()
    {
        // The delay keeps the scan going past onClose(), so that the check of the flag right after
        // it means something.
        FakeMinerBehaviour slow;
        slow.delayMs = 300;
        m_farm.setBehaviourAll(slow);
        QVERIFY(FleetTestServices::places().updateScanLoop(true));
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        auto controller = std::make_unique<PcHomeController>();
        controller->onInit();
        QVERIFY(controller->hasScanTimer());
        controller->reScan();
        QVERIFY(controller->isScanning());

        controller->onClose();

        QVERIFY(!controller->hasScanTimer());
        QVERIFY(controller->isScanning());
        // The controller object stays alive here: onClose() is tested, not destruction during a
        // scan.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isScanning(), 30000);
        QCOMPARE(currentFarmRecords().size(), m_farm.size());
    }

    // The records are made in the workers with what the scan started with: another farm
    // made current while it runs gets none of them.
    void recordsStayWithTheScannedFarm()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 200;
        m_farm.setBehaviourAll(slow);
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        PlaceService &places = FleetTestServices::places();
        const QString scanned = places.currentPlaceId();
        const QString other = QStringLiteral("farm-switched-to");
        const Place otherFarm{other, QStringLiteral("other"), std::nullopt};
        QVERIFY(places.doAddPlace(otherFarm));
        PcHomeController controller;
        controller.onInit();
        controller.reScan();
        // A connection to miner 0 shows that the workers have started, so the change of farm below
        // falls within the scan, helped by the 200 ms delay.
        QTRY_VERIFY(m_farm.connectionCount(0) > 0);

        QVERIFY(places.changeCurrentPlace(other));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);
        // The scanned farm becomes current again before the other one is deleted, and later tests
        // find the farm they expect.
        QVERIFY(places.changeCurrentPlace(scanned));

        MachineLogDao &dao = FleetTestServices::db().machineDao();
        // Both farms are queried by their own id, so the result does not depend on which one is
        // current now.
        QCOMPARE(dao.getMachineLogList(scanned, 1, 100).valueOr({}).size(), m_farm.size());
        QCOMPARE(dao.getMachineLogList(other, 1, 100).valueOr({}).size(), 0);
        QVERIFY(places.doDelPlace(otherFarm).isOk());
    }

    // Antminers whose firmware answers in the classic shape, and a maker's miner on older
    // firmware without a real-time rate, next to two readable miners: the two are stored and
    // the operator is told once, at the end, of the three that answered but could not be
    // read, in the interface language.
    void unreadableRepliesAreToldOnceAtTheEnd_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        // Three miners are counted but two reasons follow, because the two Antminers fail in the
        // same way and share a line.
        QTest::newRow("English")
            << "en"
            << QStringLiteral("Miners that answered but could not be read: 3 (127.41.0.3, 127.41.0.4, 127.41.0.5).\n"
                              "Antminer: its firmware does not answer the statistics command in the form this program reads.\n"
                              "Tarsio: the statistics reply carries no hash rate.\n"
                              "The reason for each miner is in the program log (app.log).");
        QTest::newRow("Chinese")
            << "zh"
            << QStringLiteral(u"已应答但回复无法读取的矿机: 3 台 (127.41.0.3, 127.41.0.4, 127.41.0.5)。\n"
                              u"蚂蚁矿机: 其固件对统计命令的回复不是本程序能读取的格式。\n"
                              u"Tarsio: 统计回复中没有算力。\n"
                              u"每台矿机的原因见程序日志 (app.log)。");
    }
    void unreadableRepliesAreToldOnceAtTheEnd()
    {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        // The list starts at miner 2, so entry i belongs to miner 2 + i when the states are put
        // back.
        const QList<FakeMinerState> before{m_farm.state(2), m_farm.state(3), m_farm.state(4)};
        FakeMinerState older = before.at(0);
        older.noRealtimeRate = true;
        m_farm.setState(2, older);
        for (int i : {3, 4}) {
            FakeMinerState classic = m_farm.state(i);
            classic.classicApi = true;
            m_farm.setState(i, classic);
        }
        Translator::instance().setLanguage(language);
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        FakeFleetView view;
        PcHomeController controller;
        controller.setView(&view);
        controller.onInit();

        controller.reScan();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);

        // The language is global to the process. It returns to English only after the scan has
        // ended, so the notice is still made in the row's language.
        Translator::instance().setLanguage(QStringLiteral("en"));
        for (int i = 0; i < before.size(); ++i)
            m_farm.setState(2 + i, before.at(i));
        QSet<QString> stored;
        for (const MachineLogModel &record : currentFarmRecords())
            stored.insert(record.ip.value_or(QString()));
        QCOMPARE(stored, (QSet<QString>{m_farm.address(0), m_farm.address(1)}));
        // The part before the bar is the same in both rows; only the notice follows the language.
        // Comparing the whole list also proves that a single alert came for three miners.
        QCOMPARE(view.alerts, QStringList{QStringLiteral(u"注意|") + notice});
        // Each miner's reason stays in the log.
        const QString log = AppLog::settled();
        for (int i : {2, 3, 4})
            QVERIFY(log.contains(QStringLiteral(u"ip:") + m_farm.address(i) + QStringLiteral(u", 解析单条日志失败: ")));

        // The next scan reads everything: nothing more is said.
        view.alerts.clear();
        // The miners have their readable states again, and the alerts were emptied, so anything in
        // the list afterwards comes from this second scan.
        controller.reScan();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);
        QCOMPARE(currentFarmRecords().size(), m_farm.size());
        QCOMPARE(view.alerts, QStringList());
    }

    // Under a temperature trigger and a pool trigger, every miner keeps its temperature mark
    // and its worker, whatever it lists of its pools: a pool it does not list is a mismatch
    // of user and address, like a foreign one.
    void poolTriggerOnMinersWithFewerPools()
    {
        const QList<FakeMinerState> before{m_farm.state(0), m_farm.state(2), m_farm.state(3)};
        const auto restore = qScopeGuard([&] {
            // The saved list skips miner 1: entries 0, 1 and 2 go back to miners 0, 2 and 3.
            for (int i = 0; i < before.size(); ++i)
                m_farm.setState(i == 0 ? 0 : i + 1, before.at(i));
        });
        const QString worker = QStringLiteral("farm.m1");
        for (int i : {0, 3}) {
            FakeMinerState twoPools = m_farm.state(i);
            // Miners 0 and 3 get the first two pools of miner 1, and with them its worker name.
            twoPools.pools = m_farm.state(1).pools.mid(0, 2);
            m_farm.setState(i, twoPools);
        }
        FakeMinerState foreign = m_farm.state(2);
        foreign.pools = {{QStringLiteral("stratum+tcp://elsewhere.example.invalid:4444"), QStringLiteral("other.7"),
                          QStringLiteral("x")}};
        m_farm.setState(2, foreign);

        PlaceService &places = FleetTestServices::places();
        const QList<FakePool> presetPools = m_farm.state(1).pools;
        // The preset is built from miner 1's own three pools, which makes that miner the one full
        // match.
        const PoolModel preset{QStringLiteral("scan-preset"), QStringLiteral("scan pools"), worker, presetPools.at(0).url,
                               presetPools.at(1).url, presetPools.at(2).url, QStringLiteral("x")};
        const QString farm = places.currentPlaceId();
        const TriggerModel warm{QStringLiteral("scan-warm"), farm, QStringLiteral("2"), QStringLiteral("0"),
                                QStringLiteral("1"), true};
        const TriggerModel pools{QStringLiteral("scan-pools"), farm, QStringLiteral("1"), preset.name, std::nullopt, true};
        QVERIFY(places.addPool(preset));
        QVERIFY(places.addTrigger(warm));
        QVERIFY(places.addTrigger(pools));
        // Guards run in reverse order, so these settings go before the miner states are restored.
        // The trigger that names the preset is removed before the preset.
        const auto removeSettings = qScopeGuard([&] {
            QVERIFY(places.delTrigger(pools));
            QVERIFY(places.delTrigger(warm));
            QVERIFY(places.delPool(preset));
        });
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        PcHomeController controller;
        controller.onInit();

        controller.reScan();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);

        QHash<QString, MachineLogModel> byIp;
        for (const MachineLogModel &record : currentFarmRecords())
            byIp.insert(record.ip.value_or(QString()), record);
        QCOMPARE(byIp.size(), m_farm.size());
        // Marks are run together in one text. The temperature trigger gives 2 to all five miners;
        // another worker on the right addresses adds one 1, giving 21, and a foreign or unlisted
        // pool adds two, giving 211.
        const QList<std::pair<QString, QString>> expected{
            {"211", worker},                   // two pools of the preset's three
            {"2", worker},                     // the preset's pools and worker
            {"211", QStringLiteral("other.7")}, // one foreign pool
            {"211", worker},                   // an Antminer listing two pools
            {"21", QStringLiteral("farm.m4")}, // the preset's pools under another worker
        };
        for (int i = 0; i < m_farm.size(); ++i) {
            const MachineLogModel record = byIp.value(m_farm.address(i));
            // The placeholder keeps a value that is absent apart from one that is present but
            // empty when a comparison fails.
            QCOMPARE(record.execType.value_or(QStringLiteral("<absent>")), expected.at(i).first);
            QCOMPARE(record.worker.value_or(QStringLiteral("<absent>")), expected.at(i).second);
        }
    }

private:
    // One farm serves all tests, so its addresses stay fixed while behaviours, states and journals
    // change between them.
    FakeFarm m_farm;
};

// Supplies an application object without a GUI, which is enough for the timers and queued signals
// that the waiting macros process.
QTEST_GUILESS_MAIN(TestPcHomeControllerScan)
#include "TestPcHomeControllerScan.moc"
