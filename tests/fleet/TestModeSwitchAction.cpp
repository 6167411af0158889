/*
 * Drives the work-mode switch of a PcHomeController against three simulated miners and a recording
 * page, then compares each miner's journal with the commands the chosen mode calls for. Two
 * data-driven tests call the level check and the command builder directly, without a controller.
 * The sending tests store the farm's miners as records, select them, set mode and level on the
 * action and save. The farm lives for the whole class, while init() empties tables, journals and
 * the page's record before each test.
 */
#include "fleet/FleetTestServices.h"
#include "fleet/RecordingFleetView.h"

#include "core/model/MachineLogModel.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/ModeSwitchAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QTest>

namespace {

const QString kBase = QStringLiteral("127.117.0.1");
const QString kReboot = QStringLiteral("ascset|0,reboot,1");
// The level check decides in this order: nothing entered, not a number, a number outside the
// levels. The tests compare the whole text.
const QString kRequired = QStringLiteral(u"该字段为必填项");
const QString kNumber = QStringLiteral(u"该字段必须为数字");
const QString kRange = QStringLiteral(u"该数字必须介于");

// The farm of this test: 0 a plain maker's miner, 1 a V410 board, 2 a miner that answers
// every command with "failed".
enum Miner {
    Plain = 0,
    V410 = 1,
    Failing = 2,
};

} // namespace

// The work-mode switch through the controller, over simulated miners and a fake page.
class TestModeSwitchAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
        // Only index 1 gets the V410 cpu; openWithSelection() reads it back from this state into
        // the stored record.
        for (int i = 0; i < m_farm.size(); ++i) {
            FakeMinerState state = m_farm.state(i);
            state.cpu = i == V410 ? QStringLiteral("V410") : QStringLiteral("H6");
            m_farm.setState(i, state);
        }
    }

    void cleanupTestCase()
    {
        // The workers end before the services are torn down, so none is left running against
        // services that are gone.
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        FleetTestServices::clearTables();
        FakeMinerBehaviour failing;
        failing.fixedReply = QStringLiteral("failed");
        m_farm.setBehaviour(Failing, failing);
        m_farm.clearJournals();
        // A fresh page also takes confirmAnswer back to its default, after a test that set it to
        // false.
        m_view = RecordingFleetView();
    }

    void powerLevelIsChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An empty message means accepted. Level 4 passes, 5 and 10 do not, 11 passes again, so
        // the accepted levels have a gap.
        for (const char *level : {"0", "4", "11", "16"})
            QTest::newRow(level) << QString::fromLatin1(level) << QString();
        // 03 and 3.0 count as numbers and pass that check, but get the range message: the text
        // itself has to be a plain level, not just equal to one.
        for (const char *level : {"5", "10", "17", "03", "3.0", "-1"})
            QTest::newRow(level) << QString::fromLatin1(level) << kRange;
        QTest::newRow("letters") << QStringLiteral("abc") << kNumber;
        // A double conversion accepts nan, so it takes more than that to refuse it.
        QTest::newRow("nan") << QStringLiteral("nan") << kNumber;
        QTest::newRow("spaces") << QStringLiteral("   ") << kNumber;
        QTest::newRow("empty") << QString() << kRequired;
    }

    void powerLevelIsChecked()
    {
        QFETCH(QString, text);
        QTEST(ModeSwitchAction::validatePowerLevel(text), "message");
    }

    void commandsOfEachMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("restart");
        QTest::addColumn<QStringList>("commands");
        // The mode keys start at 1 and the workmode argument at 0, so key 1 sends workmode,0. A
        // restart value of 1 adds the reboot as the last command, 2 leaves it out.
        QTest::newRow("normal, no restart") << QStringLiteral("1") << QString() << 2
                                            << QStringList{QStringLiteral("ascset|0,workmode,0")};
        QTest::newRow("performance, restart") << QStringLiteral("2") << QString() << 1
                                              << QStringList{QStringLiteral("ascset|0,workmode,1"), kReboot};
        QTest::newRow("power 12, restart")
            << QStringLiteral("3") << QStringLiteral("12") << 1
            << QStringList{QStringLiteral("ascset|0,workmode,2"), QStringLiteral("ascset|0,power-level-set,12"), kReboot};
    }

    void commandsOfEachMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, level);
        QFETCH(int, restart);
        QTEST(ModeSwitchAction::commands(mode, level, restart), "commands");
    }

    // Power mode with level 13: the V410 board gets its translated form, the others the
    // maker's commands; "failed" counts as failed; the sheet stays open until the result.
    void powerModeReachesEachBoardAndCountsFailures()
    {
        PcHomeController controller;
        openWithSelection(controller, m_farm.size());
        ModeSwitchAction *action = controller.modeSwitchAction();
        action->changeSwitchMode(QStringLiteral("3"));
        // Comes after the mode change, which would empty the field again.
        action->powerLevelController()->setText(QStringLiteral("13"));

        action->saveSwitchMode();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);

        QCOMPARE(m_view.confirmations, QStringList{QStringLiteral(u"注意|确认修改吗")});
        QCOMPARE(m_farm.journal(Plain),
                 (QStringList{QStringLiteral("ascset|0,workmode,2"), QStringLiteral("ascset|0,power-level-set,13")}));
        // For this board mode 2 becomes workmode,set,0 and level 13 becomes worklevel,set,3.
        QCOMPARE(m_farm.journal(V410),
                 (QStringList{QStringLiteral("ascset|0,workmode,set,0"), QStringLiteral("ascset|0,worklevel,set,3")}));
        // The failed mode command ends this miner's turn: no level follows it.
        QCOMPARE(m_farm.journal(Failing), QStringList{QStringLiteral("ascset|0,workmode,2")});
        QCOMPARE(m_view.snackBars.first().text, QStringLiteral("2 successful\n1 failed"));
        QVERIFY(m_view.openedSheets.isEmpty());
        QCOMPARE(m_view.closedSheets, 1);
        QCOMPARE(m_farm.state(V410).workLevel, QStringLiteral("3"));
        // The result message closed the sheet; the choice stays for the next opening.
        QCOMPARE(action->selectMode(), QStringLiteral("3"));
    }

    // Only the power mode needs a valid level; Cancel sends nothing.
    void nothingSentWithoutGoAhead_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("confirmations");
        QTest::newRow("power mode, level 5") << QStringLiteral("3") << QStringLiteral("5") << true << 0;
        QTest::newRow("power mode, no level") << QStringLiteral("3") << QString() << true << 0;
        // The level is junk but mode 2 does not look at it, so the question is asked once and the
        // Cancel stops the save.
        QTest::newRow("cancelled") << QStringLiteral("2") << QStringLiteral("junk") << false << 1;
    }

    void nothingSentWithoutGoAhead()
    {
        QFETCH(QString, mode);
        QFETCH(QString, level);
        QFETCH(bool, confirm);
        m_view.confirmAnswer = confirm;
        PcHomeController controller;
        openWithSelection(controller, m_farm.size());
        ModeSwitchAction *action = controller.modeSwitchAction();
        action->changeSwitchMode(mode);
        action->powerLevelController()->setText(level);

        action->saveSwitchMode();
        // No signal tells that nothing was sent, so the pause gives a command sent by mistake time
        // to reach a journal.
        QTest::qWait(200);

        QTEST(static_cast<int>(m_view.confirmations.size()), "confirmations");
        // Works both ways: the two rows in mode 3 need an error at the field, the one in mode 2
        // must have none.
        QCOMPARE(action->powerLevelError().isEmpty(), mode != u"3");
        QVERIFY(m_view.snackBars.isEmpty());
        for (int i = 0; i < m_farm.size(); ++i)
            QVERIFY(m_farm.journal(i).isEmpty());
    }

    // A mode change empties the level; the close button goes back to the normal mode and
    // keeps the restart choice.
    void modeChangeAndCloseResetTheForm()
    {
        PcHomeController controller;
        ModeSwitchAction *action = controller.modeSwitchAction();
        QCOMPARE(action->selectMode(), QStringLiteral("1"));
        QCOMPARE(action->restartType(), 2);
        action->changeSwitchMode(QStringLiteral("3"));
        action->powerLevelController()->setText(QStringLiteral("12"));
        action->changeSwitchMode(QStringLiteral("2"));
        QVERIFY(action->powerLevelController()->text().isEmpty());

        action->changeSwitchMode(QStringLiteral("3"));
        action->powerLevelController()->setText(QStringLiteral("12"));
        action->setRestartType(1);
        // Closing works on a filled form, so that the reset of mode and level shows, and restart 1
        // differs from the default 2, so that keeping it shows.
        controller.closeDialog();

        QCOMPARE(action->selectMode(), QStringLiteral("1"));
        QVERIFY(action->powerLevelController()->text().isEmpty());
        QCOMPARE(action->restartType(), 1);
    }

private:
    // Stores the farm's miners as records of the current farm and selects the first `count`.
    void openWithSelection(PcHomeController &controller, int count)
    {
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            record.cpu = m_farm.state(i).cpu;
            records.append(record);
        }
        QVERIFY(FleetTestServices::openWithSelection(controller, m_view, records, m_farm.addresses().mid(0, count)));
    }

    FakeFarm m_farm;
    RecordingFleetView m_view;
};

QTEST_GUILESS_MAIN(TestModeSwitchAction)
#include "TestModeSwitchAction.moc"
