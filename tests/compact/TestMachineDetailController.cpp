/*
 * Tests how the machine detail page refreshes one record from a miner. A record is stored as a
 * scan would leave it, a MachineDetailController is created on it, and refreshMachineLog sends a
 * request to a fake miner on a loopback address. The outcome comes back through the event loop, so
 * the tests wait with the QTRY macros before they compare the shown rows and the stored record.
 * One fake farm serves all tests, and its behaviour and journals are reset before each of them.
 */
#include "compact/CompactTestData.h"
#include "compact/MachineDetailController.h"
#include "core/db/MachineLogDao.h"
#include "core/helpers/HiUtils.h"
#include "core/util/Timeouts.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "support/FakeFarm.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// The stored record of a scan: the statistics, and the version, pool and network fields that
// a statistics reply does not carry.
MachineLogModel scannedRecord(const QString &placeId, const QString &ip)
{
    // The DNA and the rate of "1" are placeholders that a successful refresh replaces, which makes
    // old and new values easy to tell apart.
    MachineLogModel record = FleetTestServices::machine(placeId, ip, QStringLiteral("stored-dna"));
    record.ghsspd = QStringLiteral("1");
    record.version = QStringLiteral("v-stored");
    record.pool1Url = QStringLiteral("stratum+tcp://127.135.0.250:3333");
    record.worker = QStringLiteral("worker.1");
    record.mask = QStringLiteral("255.255.255.0");
    record.execType = QStringLiteral("1");
    // Starts at zero so that any later positive time proves that a refresh wrote the record.
    record.updateAt = 0;
    // The id given by the database is copied into the returned record. Tests can then select the
    // row again and compare it with this record as a whole.
    const Result<qint64> id = FleetTestServices::db().machineDao().saveMachineLog(record);
    if (id)
        record.id = id.value();
    return record;
}

// Returns the display text of the first row with this key. An unknown key gives a null string,
// which compares equal to an empty display text.
QString rowValue(const MachineDetailController &controller, const QString &key)
{
    for (const MachineDetailController::Row &row : controller.machineMap()) {
        if (row.key == key)
            return row.display;
    }
    return {};
}

} // namespace

class TestMachineDetailController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // Two miners on consecutive roles: tests reach them as index 0 and 1 and take their
        // addresses from the farm instead of repeating them.
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 0, .base = QStringLiteral("127.135.0.1")}),
                 qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // The farm stops before the services go, the reverse of the order in which they were
        // started.
        m_farm.stop();
        FleetTestServices::tearDown();
    }

    // A miner told to refuse or delay would otherwise stay that way for the next test, and the
    // journals are compared as exact lists, so an old request would make them fail.
    void init()
    {
        FleetTestServices::clearTables();
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        m_farm.clearJournals();
    }

    void rowsFollowTheJsonForm()
    {
        MachineLogModel record = FleetTestServices::machine(QStringLiteral("p"), QStringLiteral("127.135.0.9"), {});
        record.id = 4;
        // Two kinds of empty are set up on purpose: a missing DNA has to be shown as the text
        // "null", an empty status as an empty string.
        record.dna.reset();
        record.status = QString();
        // The time is the row where the two texts differ: display holds the formatted time, while
        // value keeps the raw number 1700000000000.
        record.updateAt = 1700000000000;
        const QList<MachineDetailController::Row> rows = MachineDetailController::rowsOf(record);
        QCOMPARE(rows.size(), 118);
        QCOMPARE(rows.first().key, QStringLiteral("id"));
        QCOMPARE(rows.first().display, QStringLiteral("4"));
        for (const MachineDetailController::Row &row : rows) {
            if (row.key == QLatin1String("status"))
                QCOMPARE(row.display, QString());
            if (row.key == QLatin1String("dna"))
                QCOMPARE(row.display, QStringLiteral("null"));
            if (row.key == QLatin1String("updateAt")) {
                QCOMPARE(row.display, HiUtils::formatTimestamp(1700000000000));
                QCOMPARE(row.value, QStringLiteral("1700000000000"));
            }
        }
    }

    // A refresh merges rather than replaces: fields found in the reply overwrite the stored ones,
    // and fields the reply lacks keep their stored values, both on the page and in the database.
    void refreshShowsFreshValuesAndKeepsTheStoredPoolFields()
    {
        const QString here = FleetTestServices::currentPlaceId();
        const MachineLogModel stored = scannedRecord(here, m_farm.address(0));
        MachineDetailController controller(stored);
        QSignalSpy changes(&controller, &MachineDetailController::changed);
        controller.refreshMachineLog();
        // The refresh is blocked as soon as the call returns, before any reply has been handled.
        QVERIFY(!controller.canRefresh());
        // A second press while the first runs starts nothing.
        controller.refreshMachineLog();
        // Waiting here turns the event loop, without which the result could not reach the
        // controller.
        QTRY_VERIFY(!controller.originLog().isEmpty());
        QVERIFY(controller.canRefresh());
        // Exactly one request was heard, which shows that the second press sent nothing.
        QCOMPARE(m_farm.journal(0), QStringList{QStringLiteral("estats")});

        // The expected values are parsed from the very reply the controller kept, so the test does
        // not depend on the numbers the fake miner makes up.
        const MachineLogModel fresh = ParseMachineLogUtils::parse(controller.originLog()).value();
        QVERIFY(fresh.ghsspd);
        QCOMPARE(rowValue(controller, QStringLiteral("ghsspd")), *fresh.ghsspd);
        QCOMPARE(rowValue(controller, QStringLiteral("pool1Url")), *stored.pool1Url);

        const MachineLogModel saved = FleetTestServices::db().machineDao().selectById(*stored.id).value();
        QCOMPARE(saved.ghsspd, fresh.ghsspd);
        QCOMPARE(saved.dna, fresh.dna);
        QVERIFY(*saved.updateAt > 0);
        // What the statistics reply does not carry stays as the scan stored it.
        QCOMPARE(saved.version, stored.version);
        QCOMPARE(saved.pool1Url, stored.pool1Url);
        QCOMPARE(saved.worker, stored.worker);
        QCOMPARE(saved.mask, stored.mask);
        QCOMPARE(saved.execType, stored.execType);
        QCOMPARE(saved.placeId, here);
        QCOMPARE(saved.machineType, stored.machineType);
        // Still one row: the refresh updated the record under its id and did not insert a second
        // one.
        QCOMPARE(FleetTestServices::db().machineDao().selectCount().value(), 1);
    }

    void unansweredRefreshChangesNothing_data()
    {
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("answer");
        QTest::newRow("refused") << int(FakeMinerBehaviour::Answer::Refuse);
        QTest::newRow("closed at once") << int(FakeMinerBehaviour::Answer::CloseAtOnce);
        QTest::newRow("never answers") << int(FakeMinerBehaviour::Answer::Never);
    }

    void unansweredRefreshChangesNothing()
    {
        QFETCH(int, answer);
        FakeMinerBehaviour behaviour;
        behaviour.answer = FakeMinerBehaviour::Answer(answer);
        m_farm.setBehaviour(1, behaviour);
        const MachineLogModel stored = scannedRecord(FleetTestServices::currentPlaceId(), m_farm.address(1));
        MachineDetailController controller(stored);
        QSignalSpy missing(&controller, &MachineDetailController::notConnected);
        controller.refreshMachineLog();
        // The miner that never answers ends the refresh only by a timeout, hence the longer limit.
        // The signal has to come once in all three cases.
        QTRY_COMPARE_WITH_TIMEOUT(missing.count(), 1, 10000);
        QVERIFY(controller.canRefresh());
        QVERIFY(controller.originLog().isEmpty());
        QCOMPARE(controller.machineMap(), MachineDetailController::rowsOf(stored));
        // Comparing the whole record also covers updateAt, which has to remain 0 when there was no
        // reply.
        QCOMPARE(FleetTestServices::db().machineDao().selectById(*stored.id).value(), stored);
    }

    // The request runs on a worker: the miner hears it while this thread does not turn its
    // event loop.
    void refreshLeavesTheUiThread()
    {
        const MachineLogModel stored = scannedRecord(FleetTestServices::currentPlaceId(), m_farm.address(0));
        MachineDetailController controller(stored);
        controller.refreshMachineLog();
        // Limits the wait, so a request that is never sent fails the comparison below instead of
        // hanging the test.
        const QDeadlineTimer deadline(5000);
        // Sleeping does not process events. A request that needed this thread's event loop would
        // never show up in the journal.
        while (m_farm.journal(0).isEmpty() && !deadline.hasExpired())
            QThread::msleep(10);
        QCOMPARE(m_farm.journal(0), QStringList{QStringLiteral("estats")});
        QTRY_VERIFY(!controller.originLog().isEmpty());
    }

    // A reply without hash rates ends the refresh quietly: nothing shown or stored.
    void unreadableReplyChangesNothing()
    {
        FakeMinerBehaviour unreadable;
        // A status section without any statistics: the miner has answered, but there is nothing to
        // build a record from.
        unreadable.fixedReply = QStringLiteral("STATUS=S,When=1,Code=70,Msg=CGMiner stats|");
        m_farm.setBehaviour(0, unreadable);
        const MachineLogModel stored = scannedRecord(FleetTestServices::currentPlaceId(), m_farm.address(0));
        MachineDetailController controller(stored);
        QSignalSpy missing(&controller, &MachineDetailController::notConnected);
        controller.refreshMachineLog();
        // canRefresh turns false when the refresh starts, so its return to true marks the end. No
        // other signal is expected to wait for.
        QTRY_VERIFY(controller.canRefresh());
        QCOMPARE(m_farm.journal(0), QStringList{QStringLiteral("estats")});
        // A miner that replied is connected, so the notice for a missing connection must not
        // appear.
        QCOMPARE(missing.count(), 0);
        QVERIFY(controller.originLog().isEmpty());
        QCOMPARE(controller.machineMap(), MachineDetailController::rowsOf(stored));
        QCOMPARE(FleetTestServices::db().machineDao().selectById(*stored.id).value(), stored);
    }

    void replyAfterThePageClosedIsDropped()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 300;
        m_farm.setBehaviour(0, slow);
        const MachineLogModel stored = scannedRecord(FleetTestServices::currentPlaceId(), m_farm.address(0));
        // Created on the heap so that the test can destroy it while its request is still under
        // way.
        auto *controller = new MachineDetailController(stored);
        controller->refreshMachineLog();
        // Deleting only after the miner has heard the request makes sure that a reply really is
        // pending.
        QTRY_COMPARE(m_farm.journal(0).size(), 1);
        delete controller;
        // Twice the miner's delay of 300 ms. The wait also turns the event loop, so a late result
        // would have been delivered and stored by now.
        QTest::qWait(600);
        QCOMPARE(FleetTestServices::db().machineDao().selectById(*stored.id).value(), stored);
    }

private:
    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestMachineDetailController)
#include "TestMachineDetailController.moc"
