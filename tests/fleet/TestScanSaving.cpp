/*
 * Runs ScanSaver on its own and then inside a whole PcHomeController scan, both against the SQLite
 * file that the test services use. SQL triggers put on tb_machine_log make inserts slow or refuse
 * one address, so a wrong order or a lost batch shows up in the results. The direct tests queue
 * saves, counts, a checkpoint and page reads without waiting in between, then compare the signals
 * that come back with what the database holds. The last test starts a scan over simulated miners
 * and checks that it counts as running until its records are stored.
 */
#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/db/ScanSaver.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A scan's saves on the database thread: in the order the batches came, the final count after
// the last of them, a failed save losing its batch only.
namespace {

// The records made by batch() use 127.110.8.x, outside this range, so they cannot be mistaken for
// the simulated miners.
const QString kSegment = QStringLiteral("127.110.0.1-254");

// Every insert then takes a while, so batches come faster than they are stored.
const QString kSlowInsert = QStringLiteral(
    "CREATE TRIGGER slow_insert AFTER INSERT ON tb_machine_log BEGIN "
    "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
    "SELECT x FROM c); END");

// RAISE(ABORT) undoes the insert and hands the text "refused" to the caller as the error, which
// the tests then look for. A trigger body cannot take bound values, so the address is written into
// the statement itself.
QString refuseAddress(const QString &ip)
{
    return QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tb_machine_log WHEN new.ip = '%1' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        .arg(ip);
}

// A trigger is part of the database's schema, so one created over this connection also fires for
// inserts made over any other connection to the same file.
bool exec(const QString &statement)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("fleet-test")));
    return query.exec(statement);
}

QList<MachineLogModel> batch(int first, int count)
{
    QList<MachineLogModel> records;
    for (int i = first; i < first + count; ++i)
        records << FleetTestServices::machine(FleetTestServices::currentPlaceId(), QStringLiteral("127.110.8.%1").arg(i),
                                              QStringLiteral("dna-%1").arg(i));
    return records;
}

} // namespace

class TestScanSaving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 4, .antminer = 2, .base = QStringLiteral("127.110.0.1")}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // Workers have to end before the services they may still be using are torn down.
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        FleetTestServices::clearTables();
        QVERIFY(FleetTestServices::places().updateScanLoop(false));
        // QTest calls init() before every data row. A trigger left from the row before would slow
        // or refuse the next inserts, and creating one of the same name again would fail.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS slow_insert"));
        exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    void savesInOrderAndCountsAfterTheLast_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QStringList>("errors");
        // One entry per batch: a text that the batch's error must contain, or empty when the save
        // must succeed.
        QTest::addColumn<int>("count");

        QTest::newRow("batches faster than their saves") << kSlowInsert << QStringList{"", "", "", ""} << 40;
        QTest::newRow("a failed batch is lost alone") << refuseAddress(QStringLiteral("127.110.8.15"))
                                                      << QStringList{"", "refused", "", ""} << 30;
    }

    void savesInOrderAndCountsAfterTheLast()
    {
        QFETCH(QString, trigger);
        QFETCH(QStringList, errors);
        QFETCH(int, count);
        QVERIFY(exec(trigger));

        ScanSaver saver;
        saver.setDatabasePath(FleetTestServices::db().databasePath());
        QSignalSpy saved(&saver, &ScanSaver::saved);
        QSignalSpy counted(&saver, &ScanSaver::counted);
        for (int i = 0; i < 4; ++i)
            saver.save(7, batch(i * 10, 10));
        // Asked for while saves are still queued. A count that overtook them would come out below
        // the expected total.
        saver.count(7, FleetTestServices::currentPlaceId());

        // The wait runs the event loop, which lets the answers arrive. Only the count is waited
        // for: the four save answers must be there by then, so their number is compared without
        // another wait.
        QTRY_COMPARE_WITH_TIMEOUT(counted.size(), 1, 20000);
        QCOMPARE(saved.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(saved.at(i).at(0).toULongLong(), 7u);
            const QString error = saved.at(i).at(1).toString();
            QVERIFY2(errors.at(i).isEmpty() ? error.isEmpty() : error.contains(errors.at(i)), qPrintable(error));
        }
        // The count that was signalled and a fresh read of the table must agree. A failed read
        // turns into -1, which matches no expected count.
        QCOMPARE(counted.first().at(1).toLongLong(), count);
        QCOMPARE(FleetTestServices::db().machineDao().selectCount().valueOr(-1), count);
    }

    // Once a scan is over its records stand in the database file itself, not only in the log
    // beside it: a copy of the file alone holds them.
    void checkpointFoldsTheSavesIntoTheFile()
    {
        ScanSaver saver;
        saver.setDatabasePath(FleetTestServices::db().databasePath());
        QSignalSpy counted(&saver, &ScanSaver::counted);
        saver.save(4, batch(40, 10));
        saver.checkpoint();
        // Answered in order: the count comes once the checkpoint has run.
        saver.count(4, FleetTestServices::currentPlaceId());
        QVERIFY(counted.wait(20000));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("copy.db"));
        QVERIFY(QFile::copy(FleetTestServices::db().databasePath(), copy));
        qint64 stored = -1;
        {
            // The block ends the query and the connection handle before removeDatabase(), which Qt
            // requires to be called with no open use of the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file-copy"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM tb_machine_log WHERE ip LIKE '127.110.8.4_'")));
            QVERIFY(query.next());
            stored = query.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("file-copy"));
        QCOMPARE(stored, 10);
    }

    // A page asked for behind saves shows them all, in the page's own order, and comes after
    // their answers; one asked for in between shows only the saves before it.
    void pageIsReadBehindTheSavesBeforeIt()
    {
        QVERIFY(exec(kSlowInsert));
        ScanSaver saver;
        saver.setDatabasePath(FleetTestServices::db().databasePath());
        QList<int> order; // 0 a save, else the size of the page read
        QList<QList<MachineLogModel>> pages;
        connect(&saver, &ScanSaver::saved, this, [&](quint64, const QString &error) {
            // A failed check in here leaves only the lambda, but it still fails the test, and the
            // skipped append makes the order below differ too.
            QVERIFY(error.isEmpty());
            order.append(0);
        });
        connect(&saver, &ScanSaver::pageRead, this, [&](quint64 run, const QList<MachineLogModel> &records, const QString &error) {
            QCOMPARE(run, 9u);
            QVERIFY(error.isEmpty());
            order.append(static_cast<int>(records.size()));
            pages.append(records);
        });
        saver.save(9, batch(0, 10));
        saver.readFirstPage(9, FleetTestServices::currentPlaceId(), 100);
        saver.save(9, batch(10, 10));
        saver.save(9, batch(20, 10));
        saver.readFirstPage(9, FleetTestServices::currentPlaceId(), 25);

        QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 2, 20000);
        // The first page allows 100 records but only batch 0 to 9 is stored, so it holds 10. The
        // second comes after all three batches: 30 are stored and its limit cuts them to 25.
        QCOMPARE(order, (QList<int>{0, 10, 0, 0, 25}));
        const Result<QList<MachineLogModel>> expected
            = FleetTestServices::db().machineDao().getMachineLogList(FleetTestServices::currentPlaceId(), 1, 25);
        QVERIFY(expected.isOk());
        QCOMPARE(pages.last().size(), expected.value().size());
        for (qsizetype i = 0; i < expected.value().size(); ++i) {
            QCOMPARE(pages.last().at(i).id, expected.value().at(i).id);
            QCOMPARE(pages.last().at(i).ip, expected.value().at(i).ip);
        }
    }

    void scanEndsAfterItsLastSave_data()
    {
        QTest::addColumn<QString>("trigger");
        // The index of the miner whose insert is refused, or -1 for none. For an index the test
        // builds the trigger itself from that miner's address.
        QTest::addColumn<int>("refused");

        QTest::newRow("saves slower than the replies") << kSlowInsert << -1;
        QTest::newRow("one miner's batch refused") << QString() << 1;
    }

    void scanEndsAfterItsLastSave()
    {
        QFETCH(QString, trigger);
        QFETCH(int, refused);
        if (refused >= 0)
            trigger = refuseAddress(m_farm.address(refused));
        QVERIFY(exec(trigger));
        FleetTestServices::storeAddresses(kSegment, m_farm.addresses());
        // One worker per miner: one batch each.
        QVERIFY(FleetTestServices::places().changeAutoScanThreadCount(m_farm.size()));

        PcHomeController controller;
        controller.onInit();
        controller.onReady();
        controller.reScan();
        // Scanning must have begun by the time reScan() returns, or the wait below would pass
        // before anything had run.
        QVERIFY(controller.isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);

        const int stored = m_farm.size() - (refused >= 0 ? 1 : 0);
        // Read without a further wait: once isScanning() is false, the table, the controller's
        // total and the rows shown must already agree.
        QCOMPARE(FleetTestServices::db().machineDao().selectCount(FleetTestServices::currentPlaceId()).valueOr(-1), stored);
        QCOMPARE(controller.totalCount(), stored);
        QCOMPARE(controller.dataSource()->rowCount(), stored);
    }

private:
    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestScanSaving)
#include "TestScanSaving.moc"
