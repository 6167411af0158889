/*
 * Presses the fleet page's quick actions on a real controller and checks two ends: the commands
 * the simulated miners received and what a fake page was asked to show. The farm and the page are
 * shared by the tests, so both are put back to defaults before each one. A test sets miner
 * behaviour first, then stores records, attaches the page and selects rows through
 * openWithSelection, and then presses a segment. Runs finish asynchronously, so tests that expect
 * a result wait for its snack bar before they read the journals.
 */
#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/QuickActions.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Loopback addresses, so the commands stay on this computer.
const QString kBase = QStringLiteral("127.49.0.1");
// Farm indices 0 to 7 are this family and 8 to 87 are Antminers. The expected counts below depend
// on both numbers: a selection of 12 takes 8 and 4, and the whole farm is 88.
constexpr int kTarsio = 8;
constexpr int kAntminer = 80;
const QString kMask = QStringLiteral("255.255.0.0");
const QString kGateway = QStringLiteral("127.49.0.254");

// A page that records what the controller asks of it and answers confirmations as told.
class RecordingView : public FleetView
{
public:
    bool confirmAnswer = true;
    QStringList alerts; // "title|message"
    QStringList confirmations; // "title|message"
    QList<SheetRequest> openedSheets;
    // The sheets open now, while openedSheets keeps the history: one entry there with 0 here means
    // that a sheet was opened and closed again.
    int openSheets = 0;
    QList<SnackBar> snackBars;

    void alert(const QString &title, const QString &message) override { alerts.append(title + u'|' + message); }
    void confirm(const QString &title, const QString &message, const QString &, const QString &,
                 std::function<void(bool)> answer) override
    {
        confirmations.append(title + u'|' + message);
        // Answered inside the call, so a test sets confirmAnswer before it presses the segment.
        answer(confirmAnswer);
    }
    void showSnackBar(const SnackBar &snackBar) override { snackBars.append(snackBar); }
    void openSheet(const SheetRequest &request) override
    {
        openedSheets.append(request);
        ++openSheets;
    }
    void closeTopSheet() override { openSheets = std::max(openSheets - 1, 0); }
    // The pickers and the context menu drop their callbacks, so an action that waits for one of
    // them would not go on.
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)>) override {}
    void pickFolder(const QString &, std::function<void(const QString &)>) override {}
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)>) override {}
};

bool logContains(const QString &text)
{
    // The path is relative to the working directory. A file that cannot be opened counts as not
    // containing the text, which lets a caller poll until the log is there.
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text);
}

// Works on its own copy. Used where only the set of addresses matters and not the order in which
// they were listed.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The quick actions through the controller, over a farm of simulated miners and a fake page.
class TestQuickActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = kTarsio, .antminer = kAntminer, .base = kBase}), qPrintable(m_farm.error()));
        QVERIFY(FleetTestServices::places().changeThreadDelay(0.01));
    }

    void cleanupTestCase()
    {
        // The workers end before the services are torn down, so that none is still running when
        // those go.
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    // Qt Test runs this before each test function and again before each data row, so a row starts
    // without the records, journals or snack bars of the row before.
    void init()
    {
        FleetTestServices::clearTables();
        QVERIFY(FleetTestServices::places().updateScanLoop(false));
        // Undoes the 8 threads that the reboot test sets.
        QVERIFY(FleetTestServices::places().changeAutoScanThreadCount(30));
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        m_farm.clearJournals();
        // Assigned in place, so the address handed to controllers stays the same. It also sets
        // confirmAnswer back to true and drops the callbacks held by old snack bars.
        m_view = RecordingView();
    }

    // LED on for 12 miners of both families (8 of the maker's, 4 Antminers): each miner once,
    // with its family's command; a reply with an error status is a failure, as every
    // Antminer's is (it has no LED switch on this port).
    void ledOnReachesEveryMinerOnce()
    {
        FakeMinerBehaviour failing;
        failing.answer = FakeMinerBehaviour::Answer::ErrorStatus;
        // Miner 2 is one of the maker's 8, so 7 of those succeed; the failures are this one plus
        // the 4 Antminers, 5 in all.
        m_farm.setBehaviour(2, failing);
        PcHomeController controller;
        openWithSelection(controller, 12);

        controller.onSegmentPressed(QStringLiteral("1"));
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);

        for (int i = 0; i < 12; ++i)
            QCOMPARE(m_farm.journal(i), QStringList{QStringLiteral("ascset|0,led,0-1")});
        QCOMPARE(m_view.snackBars.first().text, QStringLiteral("7 successful\n5 failed"));
        QCOMPARE(m_view.snackBars.first().actionLabel, QStringLiteral("Check"));
        QCOMPARE(m_view.openedSheets.size(), 1);
        QCOMPARE(m_view.openedSheets.first().sheet, FleetView::Sheet::Busy);
        // The busy sheet opened for the run is closed again by the time the result shows.
        QCOMPARE(m_view.openSheets, 0);
        QVERIFY(m_view.confirmations.isEmpty());
    }

    // The failed-list action shows exactly the failed machines, none selected, also a single
    // one whose address is the start of other addresses.
    void failedListFiltersToExactlyTheFailed_data()
    {
        QTest::addColumn<QList<int>>("dead");
        QTest::newRow("two dead") << QList<int>{3, 5};
        QTest::newRow("one dead among look-alikes") << QList<int>{0}; // 127.49.0.1 vs .10, .11, .12
    }

    void failedListFiltersToExactlyTheFailed()
    {
        QFETCH(QList<int>, dead);
        FakeMinerBehaviour refuse;
        refuse.answer = FakeMinerBehaviour::Answer::Refuse;
        QStringList deadAddresses;
        for (const int i : dead) {
            m_farm.setBehaviour(i, refuse);
            deadAddresses.append(m_farm.address(i));
        }
        PcHomeController controller;
        openWithSelection(controller, 12);
        // Created after the selection, so the updates from loading the table are not counted.
        QSignalSpy updates(&controller, &PcHomeController::updated);

        controller.onSegmentPressed(QStringLiteral("3"));
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);
        // A copy, so running its action does not depend on the view's list staying as it is.
        const FleetView::SnackBar snackBar = m_view.snackBars.first();
        // Two dead miners give 10 successful and 2 failed, one gives 11 and 1.
        QCOMPARE(snackBar.text, QStringLiteral("%1 successful\n%2 failed").arg(12 - dead.size()).arg(dead.size()));
        QVERIFY(snackBar.action);
        QCOMPARE(m_view.openSheets, 0);

        snackBar.action();
        QStringList shown;
        for (const GridRow &row : controller.dataSource()->rows())
            shown.append(GridRow::bareAddress(row.text(u"ip")));
        QCOMPARE(sorted(shown), sorted(deadAddresses));
        QStringList searched = controller.searchController()->text().split(u',', Qt::SkipEmptyParts);
        QCOMPARE(sorted(searched), sorted(deadAddresses));
        QVERIFY(controller.multipleMap().isEmpty());
        QVERIFY(!updates.isEmpty());
        QCOMPARE(updates.last().first().toStringList(),
                 (QStringList{"data_table", "data_pager", "home_search", "segment_button"}));
    }

    // With 8 threads, 88 miners make shards of 11: each waits before its first reboot.
    void rebootOfMoreThanTenWaitsFirst()
    {
        // 88 miners over 8 threads are 11 each, just above the limit of 10 named in the log text.
        // With the 30 threads from init a shard would hold about 3 and not wait.
        QVERIFY(FleetTestServices::places().changeAutoScanThreadCount(8));
        PcHomeController controller;
        openWithSelection(controller, m_farm.size());

        controller.onSegmentPressed(QStringLiteral("3"));
        // A longer limit than in the other tests, because the shards' wait comes on top of the
        // reboots.
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 60000);

        QCOMPARE(m_view.snackBars.first().text, QStringLiteral("88 successful"));
        QVERIFY(m_view.snackBars.first().actionLabel.isEmpty());
        // One segment gives each family its own command: index 0 is the maker's, index kTarsio the
        // first Antminer.
        QCOMPARE(m_farm.journal(0), QStringList{QStringLiteral("ascset|0,reboot,1")});
        QCOMPARE(m_farm.journal(kTarsio), QStringList{QStringLiteral("{\"command\":\"restart\"}")});
        QTRY_VERIFY(logContains(QStringLiteral(u"该线程设备数量超过10台(11台)且包含重启指令")));
    }

    // A static address is never sent without a mask: that miner gets nothing and fails.
    void staticAddressWithoutMaskSendsNothing()
    {
        PcHomeController controller;
        openWithSelection(controller, 3, /*withoutMask=*/1);

        controller.onSegmentPressed(QStringLiteral("10"));
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);

        QCOMPARE(m_view.confirmations, QStringList{QStringLiteral(u"注意|修改后机器会自动进行重启")});
        QVERIFY(m_farm.journal(1).isEmpty());
        // The address goes out before the reboot, and each miner is given the address it already
        // has, so the farm stays reachable under the same addresses.
        QCOMPARE(m_farm.journal(0),
                 (QStringList{QStringLiteral("ascset|0,ip,s,") + m_farm.address(0) + u',' + kMask + u',' + kGateway,
                              QStringLiteral("ascset|0,reboot,1")}));
        QCOMPARE(m_view.snackBars.first().text, QStringLiteral("2 successful\n1 failed"));
    }

    // Without a selection or with Cancel nothing is sent and no busy sheet opens.
    void nothingStartsWithoutGoAhead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("cancelled sleep") << QStringLiteral("11") << 2 << QStringList();
        QTest::newRow("cancelled wake") << QStringLiteral("13") << 2 << QStringList();
        QTest::newRow("no selection") << QStringLiteral("2") << 0 << QStringList{QStringLiteral(u"错误|请选择机器")};
    }

    void nothingStartsWithoutGoAhead()
    {
        QFETCH(QString, key);
        QFETCH(int, selected);
        m_view.confirmAnswer = false;
        PcHomeController controller;
        openWithSelection(controller, selected);

        controller.onSegmentPressed(key);
        // There is no event to wait for when nothing should happen, so a fixed pause gives a
        // wrongly started action time to leave a trace.
        QTest::qWait(200);

        QTEST(m_view.alerts, "alerts");
        QVERIFY(m_view.openedSheets.isEmpty());
        QVERIFY(m_view.snackBars.isEmpty());
        // The rows select at most two miners, indices 0 and 1.
        for (int i = 0; i < 2; ++i)
            QVERIFY(m_farm.journal(i).isEmpty());
    }

    // Results that come while no page shows the controller wait for one: each is shown once,
    // the next when the one before closes, and none closes the sheet then on top, which is
    // another operation's.
    void resultsWithoutAPageWaitForIt()
    {
        PcHomeController controller;
        QuickActions *actions = controller.quickActions();
        // The first list holds the successes and the second the failures. No view is set yet, so
        // both results are kept.
        actions->showSnackMessage({QStringLiteral("127.49.0.1")}, {QStringLiteral("127.49.0.2")});
        actions->showSnackMessage({QStringLiteral("127.49.0.1"), QStringLiteral("127.49.0.2")}, {});
        QVERIFY(controller.awaitsItsPage());

        controller.setView(&m_view);
        // Opened on the view directly, to stand for the other operation's sheet; openSheets must
        // stay 1 from here on.
        m_view.openSheet({FleetView::Sheet::ChangeIp});
        actions->showKeptResults();
        QCOMPARE(m_view.snackBars.size(), 1);
        QCOMPARE(m_view.snackBars.at(0).text, QStringLiteral("1 successful\n1 failed"));
        QCOMPARE(m_view.snackBars.at(0).actionLabel, QStringLiteral("Check"));
        QCOMPARE(m_view.openSheets, 1);

        // The test plays the page's part here: calling closed() is what brings up the next kept
        // result.
        m_view.snackBars.at(0).closed();
        QCOMPARE(m_view.snackBars.size(), 2);
        QCOMPARE(m_view.snackBars.at(1).text, QStringLiteral("2 successful"));
        QCOMPARE(m_view.openSheets, 1);
        // Already false while the last result is still on screen; closing that one adds nothing
        // more.
        QVERIFY(!controller.awaitsItsPage());
        m_view.snackBars.at(1).closed();
        QCOMPARE(m_view.snackBars.size(), 2);
    }

private:
    // Stores the farm's miners as records of the current farm and selects the first `count`;
    // the record of miner `withoutMask` has no mask.
    void openWithSelection(PcHomeController &controller, int count, int withoutMask = -1)
    {
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            record.machineType = i < kTarsio ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            record.cpu = m_farm.state(i).cpu;
            if (i != withoutMask)
                record.mask = kMask;
            record.gateway = kGateway;
            records.append(record);
        }
        // Stored before the controller starts, because the rows selected below are read from its
        // data source.
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
        controller.setView(&m_view);
        controller.onInit();
        controller.onReady();
        QList<GridRow> chosen;
        for (const GridRow &row : controller.dataSource()->rows()) {
            // Rows are matched to miners by address, so the table's sort order does not matter. An
            // address outside the farm gives a negative index and is skipped.
            const int index = m_farm.indexOf(GridRow::bareAddress(row.text(u"ip")));
            if (index >= 0 && index < count)
                chosen.append(row);
        }
        // Catches a table that lacks some of the wanted rows, which would otherwise show up later
        // as a wrong count in the result text.
        QCOMPARE(chosen.size(), count);
        controller.handleTableListCheckBox(chosen, {});
    }

    FakeFarm m_farm;
    RecordingView m_view;
};

// The page is a fake, so the tests need no display, just an event loop.
QTEST_GUILESS_MAIN(TestQuickActions)
#include "TestQuickActions.moc"
