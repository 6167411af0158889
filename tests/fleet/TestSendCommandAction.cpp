/*
 * Sends free text commands through SendCommandAction, which each test gets from a
 * PcHomeController, to four simulated miners. The helper openWithSelection() stores the miners as
 * records, opens the controller on a fake view and ticks the chosen rows; the test then sets the
 * command text and calls sendCommand(). Sending goes on in the background, so tests wait for
 * isSendingCommand() to turn false before they read the final replies. What a miner received is
 * read from its journal, what the user would see from commandResults(), commandError() and the
 * view.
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
#include "fleet/SendCommandAction.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kBase = QStringLiteral("127.50.0.1");
// Miners with an index below this are stored as Tarsio and the rest as the other type, so index 3
// is the only one of that other type.
constexpr int kTarsio = 3;
constexpr int kAntminer = 1;

// Records the sheets the controller opens and closes.
class SheetView : public FakeFleetView
{
public:
    QList<SheetRequest> opened;
    int closed = 0;

    void openSheet(const SheetRequest &request) override { opened.append(request); }
    void closeTopSheet() override { ++closed; }
};

// Lets replies be compared without regard to the order they came in. An address listed twice would
// collapse into its last value, so a check for duplicates has to use the list's own size.
QMap<QString, QString> asMap(const QList<KeyValueModel<QString>> &results)
{
    QMap<QString, QString> map;
    for (const KeyValueModel<QString> &entry : results)
        map.insert(entry.key, entry.value);
    return map;
}

} // namespace

// The free command through the fleet controller, over simulated miners and a fake page.
class TestSendCommandAction : public QObject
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
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        FleetTestServices::clearTables();
        QVERIFY(FleetTestServices::places().updateScanLoop(false));
        QVERIFY(FleetTestServices::places().changeAutoScanThreadCount(30));
        // Sets every miner back to its own fixed reply, undoing what the test before changed. The
        // index in the text shows which miner a reply came from.
        for (int i = 0; i < m_farm.size(); ++i) {
            FakeMinerBehaviour fixed;
            fixed.fixedReply = QStringLiteral("reply of %1").arg(i);
            m_farm.setBehaviour(i, fixed);
        }
        m_farm.clearJournals();
        // Assigning a new value empties the recorded sheets, closings and alerts while the object
        // keeps its address, which is what the controllers are given.
        m_view = SheetView();
    }

    // Key "6" opens the sheet; the command goes once to each selected miner, in the order of
    // selection for the send-to line, and every reply, "未响应" included, is kept per address.
    void commandReachesEachSelectedMinerOnce()
    {
        FakeMinerBehaviour silent;
        silent.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(1, silent);
        PcHomeController controller;
        // The selection is deliberately not in address order, so sorted addresses would fail the
        // comparison below.
        openWithSelection(controller, {2, 0, 1, 3});
        SendCommandAction *action = controller.sendCommandAction();

        controller.onSegmentPressed(QStringLiteral("6"));
        QCOMPARE(m_view.opened.size(), 1);
        QCOMPARE(m_view.opened.first().sheet, FleetView::Sheet::SendCommand);
        QCOMPARE(m_view.opened.first().minWidth, 700.0);
        QCOMPARE(m_view.opened.first().maxWidth, 700.0);
        QCOMPARE(m_view.opened.first().maxHeightShare, 0.9);
        QCOMPARE(m_view.opened.first().minHeightShare, 0.0);
        QCOMPARE(action->selectedAddresses(),
                 (QStringList{m_farm.address(2), m_farm.address(0), m_farm.address(1), m_farm.address(3)}));

        QSignalSpy updates(&controller, &PcHomeController::updated);
        const QString command = QStringLiteral(" version 1 "); // sent as typed, not trimmed
        action->commandController()->setText(command);
        action->sendCommand();
        QVERIFY(action->isSendingCommand());
        // The signal has one argument, a list of ids, so the recorded entry to look for is that
        // list wrapped in a list of arguments.
        QVERIFY(updates.contains(QVariantList{QStringList{SendCommandAction::updateId}}));
        QTRY_VERIFY_WITH_TIMEOUT(!action->isSendingCommand(), 30000);

        // Comparing with a list of exactly one entry proves both that the command came once and
        // that its outer blanks were kept. Miner 1, the silent one, is judged by its reply alone.
        for (const int i : {0, 2, 3})
            QCOMPARE(m_farm.journal(i), QStringList{command});
        const QMap<QString, QString> expected{{m_farm.address(0), QStringLiteral("reply of 0")},
                                              {m_farm.address(1), QStringLiteral(u"未响应")},
                                              {m_farm.address(2), QStringLiteral("reply of 2")},
                                              {m_farm.address(3), QStringLiteral("reply of 3")}};
        QCOMPARE(asMap(action->commandResults()), expected);
        QVERIFY(m_view.alerts.isEmpty());
    }

    // A second send updates the listed addresses in place; closing empties the sheet's state,
    // but a send still running keeps storing its replies.
    void repliesReplaceInPlaceAndCloseResets()
    {
        PcHomeController controller;
        openWithSelection(controller, {0, 1});
        SendCommandAction *action = controller.sendCommandAction();
        action->commandController()->setText(QStringLiteral("first"));
        action->sendCommand();
        QTRY_VERIFY_WITH_TIMEOUT(!action->isSendingCommand(), 30000);
        // A copy of the first replies, kept to compare order and values after the second send.
        const QList<KeyValueModel<QString>> first = action->commandResults();
        QCOMPARE(first.size(), 2);

        // Only miner 0 answers differently now, so the entry of miner 1 must still equal its first
        // value.
        FakeMinerBehaviour changed;
        changed.fixedReply = QStringLiteral("newer reply");
        m_farm.setBehaviour(0, changed);
        action->sendCommand();
        QTRY_VERIFY_WITH_TIMEOUT(!action->isSendingCommand(), 30000);
        QCOMPARE(action->commandResults().size(), 2);
        for (int i = 0; i < 2; ++i) {
            const KeyValueModel<QString> &entry = action->commandResults().at(i);
            QCOMPARE(entry.key, first.at(i).key);
            QCOMPARE(entry.value, entry.key == m_farm.address(0) ? QStringLiteral("newer reply") : first.at(i).value);
        }

        FakeMinerBehaviour slow;
        // The delay keeps the reply of miner 1 on its way while closeDialog() runs straight after
        // the send.
        slow.delayMs = 300;
        slow.fixedReply = QStringLiteral("late reply");
        m_farm.setBehaviour(1, slow);
        action->sendCommand();
        controller.closeDialog();
        QCOMPARE(m_view.closed, 1);
        QVERIFY(action->commandResults().isEmpty());
        QVERIFY(action->commandController()->text().isEmpty());
        QVERIFY(action->sendToController()->text().isEmpty());
        // The send outlives the closed sheet: its late reply goes into the list that closing has
        // just emptied.
        QTRY_VERIFY_WITH_TIMEOUT(!action->isSendingCommand(), 30000);
        QCOMPARE(asMap(action->commandResults()).value(m_farm.address(1)), QStringLiteral("late reply"));
    }

    // The command field is required (blanks pass) and one line; a refused form and an empty
    // selection send nothing.
    void requiredCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("message");
        // Checked twice: against the sending flag right after the call, and against whether the
        // miner's journal holds anything at the end.
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty") << QString() << true << QStringLiteral(u"该字段为必填项") << false;
        QTest::newRow("blanks") << QStringLiteral("   ") << true << QString() << true;
        // Nothing is sent and no message appears either, as the command itself is valid.
        QTest::newRow("no selection") << QStringLiteral("estats") << false << QString() << false;
        const QString control = QStringLiteral(u"指令不能包含换行、制表符或其他控制字符");
        // The text after the break would be a second command, so the whole input is refused and
        // not just cut at the break.
        QTest::newRow("line break") << QStringLiteral("estats\nascset|0,reboot,1") << true << control << false;
        QTest::newRow("carriage return") << QStringLiteral("estats\r") << true << control << false;
        QTest::newRow("NUL") << (QStringLiteral("estats") + QChar(u'\0')) << true << control << false;
    }

    void requiredCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, selected);
        PcHomeController controller;
        openWithSelection(controller, selected ? QList<int>{0} : QList<int>{});
        SendCommandAction *action = controller.sendCommandAction();
        action->commandController()->setText(command);

        action->sendCommand();
        QTEST(action->commandError(), "message");
        QTEST(action->isSendingCommand(), "sent");
        // Returns at once for the refused rows, where no send has started.
        QTRY_VERIFY_WITH_TIMEOUT(!action->isSendingCommand(), 30000);
        // Gives a command that should not have been sent time to reach the journal, so that an
        // empty journal means something.
        QTest::qWait(100);
        QTEST(!m_farm.journal(0).isEmpty(), "sent");
    }

private:
    // Stores the farm's miners as records of the current farm and selects `chosen` in order.
    void openWithSelection(PcHomeController &controller, const QList<int> &chosen)
    {
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            record.machineType = i < kTarsio ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            records.append(record);
        }
        // The records must be stored before onInit() and onReady(), because the rows are looked up
        // right after these two without any wait.
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
        controller.setView(&m_view);
        controller.onInit();
        controller.onReady();
        // The outer loop follows `chosen`, so rows are ticked in that order whatever order the
        // table shows them in. Each miner's row is found by its address, not by its position.
        for (const int index : chosen) {
            for (const GridRow &row : controller.dataSource()->rows()) {
                if (GridRow::bareAddress(row.text(u"ip")) == m_farm.address(index))
                    controller.handleTableListCheckBox({row}, {});
            }
        }
        // Catches a chosen miner whose row was not found. A failed check here returns only from
        // this helper; the calling test goes on but is already marked as failed.
        QCOMPARE(controller.multipleMap().size(), chosen.size());
    }

    FakeFarm m_farm;
    // A member rather than a local, so it outlives the controllers that the tests create on the
    // stack and point at it.
    SheetView m_view;
};

QTEST_GUILESS_MAIN(TestSendCommandAction)
#include "TestSendCommandAction.moc"
