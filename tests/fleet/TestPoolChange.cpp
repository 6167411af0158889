/*
 * Runs the pool change from PcHomeController's action down to the commands that arrive at
 * simulated miners. A test stores the farm's miners as records, selects some, chooses a preset and
 * calls changePool; FakeFarm journals what each miner received, and RecordingFleetView answers the
 * dialogs and records alerts, sheets and snack bars. A change that goes ahead finishes later, so
 * those tests wait for the snack bar, while refusals are checked by empty journals. The farm is
 * started once for the whole run; init resets its behaviour, the journals, the presets, the stored
 * account and the view before each test.
 */
#include "fleet/FleetTestServices.h"
#include "fleet/PoolPreset.h"
#include "fleet/DamagedSecret.h"
#include "fleet/RecordingFleetView.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/security/AdminAccount.h"
#include "core/log/Logger.h"
#include "core/model/MachineLogModel.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PoolChangeAction.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QFile>
#include <QTest>
#include <QUuid>

namespace {

// A loopback address, so the simulated miners are reached without leaving this machine.
const QString kBase = QStringLiteral("127.116.0.1");
// The last command expected at each miner that is not an Antminer.
const QString kReboot = QStringLiteral("ascset|0,reboot,1");
// These three values are distinctive enough to be searched for in the log without matching
// ordinary text.
const QString kUser = QStringLiteral("admin7");
const QString kAdminPassword = QStringLiteral("Adm1n-Secret");
const QString kPoolPassword = QStringLiteral("P00l-Secret");

// The farm of this test: 0 and 1 plain maker's miners, 2 a V410 board, 3 an Antminer.
constexpr int kTarsio = 3;
constexpr int kV410 = 2;
// Index of the Antminer. It follows the three Tarsio miners, so it equals kTarsio, which is a
// count.
constexpr int kAntminer = 3;

// Reads the whole log from the working directory. A file that cannot be opened gives an empty
// text, so settledLog simply polls again.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log once every line written so far has reached the file.
QString settledLog()
{
    // A fresh UUID cannot match a marker from an earlier call or run. Once it shows in the file,
    // the lines written before it are there too.
    const QString marker = QUuid::createUuid().toString();
    logger.i(marker);
    QString text;
    // Each poll keeps the text it read. After 5000 ms without the marker the function warns and
    // returns the last text instead of failing.
    if (!QTest::qWaitFor([&] { return (text = logText()).contains(marker); }, 5000))
        qWarning("the log did not catch up");
    return text;
}

PoolModel preset(const QString &name)
{
    return poolPreset(name, QStringLiteral("w1"), kPoolPassword);
}

// Builds the expected request down to its line breaks and its 14 and 12 spaces of indentation,
// because the journal is compared as exact text.
QString antminerRequest(const QString &parameter)
{
    const QString indent(14, u' ');
    return QStringLiteral("{\n") + indent + QStringLiteral("\"command\": \"addpool\",\n") + indent
        + QStringLiteral("\"parameter\": \"") + parameter + QStringLiteral("\"\n") + QString(12, u' ') + u'}';
}

} // namespace

// The pool change through the controller, over simulated miners of both families and a fake page.
class TestPoolChange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Shortened before the farm starts and before any command is sent.
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = kTarsio, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        for (int i = 0; i < kTarsio; ++i) {
            FakeMinerState state = m_farm.state(i);
            // The board text tells the V410 from the other two, and the expected command form
            // depends on it.
            state.cpu = i == kV410 ? QStringLiteral("V410") : QStringLiteral("H6");
            m_farm.setState(i, state);
        }
        QVERIFY(FleetTestServices::places().changeThreadDelay(0.01));
    }

    void cleanupTestCase()
    {
        // Workers have to end before tearDown removes the services. If they do not, the check
        // returns early and tearDown is not reached.
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        FleetTestServices::clearTables();
        // Loops over a copy, because delPool changes the list being emptied.
        for (const PoolModel &pool : QList<PoolModel>(FleetTestServices::places().poolList()))
            QVERIFY(FleetTestServices::places().delPool(pool).isOk());
        QVERIFY(FleetTestServices::places().addPool(preset(QStringLiteral("main"))).isOk());
        // With no stored account, a change has to ask the view for one.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminUserKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminPasswordKey));
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        m_farm.clearJournals();
        // A new view drops the alerts, sheets and counters of the last test. The account set next
        // is its answer when asked.
        m_view = RecordingFleetView();
        m_view.account = AdminAccount{kUser, kAdminPassword};
    }

    // Save sends each family its form of the three pool commands and the reboot, in order;
    // the pools read back changed; the busy sheet replaces the pool sheet until the result.
    void saveSendsEachMinerItsCommands_data()
    {
        QTest::addColumn<int>("workType");
        QTest::newRow("worker.ip") << 1;
        QTest::newRow("worker") << 2;
    }

    void saveSendsEachMinerItsCommands()
    {
        QFETCH(int, workType);
        PcHomeController controller;
        // Selects all four miners, so one save covers each command form.
        openWithSelection(controller, m_farm.size());
        PoolChangeAction *action = controller.poolChangeAction();
        action->selectPool(FleetTestServices::places().poolList().first());
        action->setWorkType(workType);

        action->changePool();
        // changePool returns before the miners have answered. The macro keeps the event loop
        // running until the snack bar appears or 30 seconds pass.
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);

        QCOMPARE(m_view.snackBars.first().text, QStringLiteral("4 successful"));
        QCOMPARE(m_view.confirmations, QStringList{QStringLiteral(u"注意|修改矿池后机器会自动进行重启")});
        QCOMPARE(m_view.openedSheets, QList<FleetView::Sheet>{FleetView::Sheet::Busy});
        QCOMPARE(m_view.closedSheets, 2); // the pool sheet, then the busy sheet
        // Only the three pool addresses are taken from this model, so its name can stay empty.
        const PoolModel pool = preset(QString());
        const QStringList urls{*pool.pool1, *pool.pool2, *pool.pool3};
        for (int i = 0; i < m_farm.size(); ++i) {
            QString worker = QStringLiteral("w1");
            // Work type 1 adds the miner's address with x for each dot: a.b.c.d turns w1 into
            // w1.axbxcxd. replace works in place, hence the copy.
            if (workType == 1)
                worker += u'.' + QString(m_farm.address(i)).replace(u'.', u'x');
            QStringList expected;
            // The V410 and the plain miners get the account first, then slot number, address,
            // worker and password, under different command names. The Antminer request has neither
            // an account nor a slot number, so only the order of its requests tells the slots
            // apart.
            for (int slot = 0; slot < 3; ++slot) {
                const QString fields = QString::number(slot) + u',' + urls.at(slot) + u',' + worker + u',' + kPoolPassword;
                const QString account = kUser + u',' + kAdminPassword + u',';
                if (i == kAntminer)
                    expected.append(antminerRequest(urls.at(slot) + u',' + worker + u',' + kPoolPassword));
                else if (i == kV410)
                    expected.append(QStringLiteral("setpool|") + account + fields);
                else
                    expected.append(QStringLiteral("ascset|0,setpool,") + account + fields);
            }
            expected.append(i == kAntminer ? QStringLiteral("{\"command\":\"restart\"}") : kReboot);
            // Compares the full journal, so an extra, missing or reordered command fails: three
            // pools, then the restart.
            QCOMPARE(m_farm.journal(i), expected);
            // Reads the pools back from the simulated miner, which shows that the commands were
            // also understood.
            const FakeMinerState state = m_farm.state(i);
            for (int slot = 0; slot < 3; ++slot) {
                QCOMPARE(state.pools.at(slot).url, urls.at(slot));
                QCOMPARE(state.pools.at(slot).user, worker);
                QCOMPARE(state.pools.at(slot).password, kPoolPassword);
            }
        }
        // The chosen preset stays chosen for the next opening.
        QCOMPARE(action->selectPoolId(), *FleetTestServices::places().poolList().first().id);
    }

    // The account is asked for once and reused; no log line holds it or the pool password,
    // also when a miner echoes the command and when one answers with an error status.
    void accountAskedOnceAndNeverLogged()
    {
        FakeMinerBehaviour echo;
        // A success reply that repeats the account and the pool password, so logging the raw
        // answer would put them in the file.
        echo.fixedReply = QStringLiteral("STATUS=S,Msg=ascset|0,setpool,") + kUser + u',' + kAdminPassword
            + QStringLiteral(",0,x,w1,") + kPoolPassword + u'|';
        m_farm.setBehaviour(0, echo);
        // Starts as a copy of the echo and differs only in its reply, whose error status makes
        // this miner the one counted as failed.
        FakeMinerBehaviour error = echo;
        error.fixedReply = QStringLiteral("STATUS=E,Msg=bad ") + kAdminPassword + u' ' + kPoolPassword + u'|';
        m_farm.setBehaviour(1, error);
        PcHomeController controller;
        openWithSelection(controller, m_farm.size());
        controller.poolChangeAction()->selectPool(FleetTestServices::places().poolList().first());

        controller.poolChangeAction()->changePool();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);
        // The second run must reuse the account from the first, so the view is still asked only
        // once.
        controller.poolChangeAction()->changePool();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 2, 30000);

        QCOMPARE(m_view.accountAsked, 1);
        QCOMPARE(m_view.snackBars.last().text, QStringLiteral("3 successful\n1 failed"));
        // Two runs of four commands each: three pools and a restart.
        QCOMPARE(m_farm.journal(3).size(), 8);
        const QString log = settledLog();
        // Shows that the log was written and read; on an empty text the three checks after it
        // would pass without proving anything.
        QVERIFY(log.contains(QStringLiteral(u"设置矿池, 点击确定了, 准备执行指令")));
        QVERIFY(!log.contains(kAdminPassword));
        QVERIFY(!log.contains(kPoolPassword));
        QVERIFY(!log.contains(kUser));
    }

    // Without a go-ahead nothing is sent: the sheet stays, no busy sheet opens.
    void nothingSentWithoutGoAhead_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("accountAsked");
        // Cancelling the confirmation ends the change before the account question, so that
        // question is counted only in the second row.
        QTest::newRow("cancel on the confirmation") << false << 0;
        QTest::newRow("cancel on the account") << true << 1;
    }

    void nothingSentWithoutGoAhead()
    {
        QFETCH(bool, confirmed);
        m_view.confirmAnswer = confirmed;
        // Without an account the view answers the question as a cancel.
        m_view.account.reset();
        PcHomeController controller;
        openWithSelection(controller, m_farm.size());
        controller.poolChangeAction()->selectPool(FleetTestServices::places().poolList().first());

        controller.poolChangeAction()->changePool();
        // Runs the event loop for a moment, so a command or sheet started late would show up in
        // the checks below.
        QTest::qWait(200);

        QTEST(m_view.accountAsked, "accountAsked");
        QVERIFY(m_view.openedSheets.isEmpty());
        QCOMPARE(m_view.closedSheets, 0);
        QVERIFY(m_view.snackBars.isEmpty());
        for (int i = 0; i < m_farm.size(); ++i)
            QVERIFY(m_farm.journal(i).isEmpty());
        // A cancelled question must leave no password in the cache either.
        QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::adminPasswordKey));
    }

    // The checks before the confirmation, in their order.
    void checksBeforeTheConfirmation_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("deleteChosen");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("alert");
        QTest::newRow("no preset chosen") << false << false << 2 << QStringLiteral(u"错误|请选择矿池");
        QTest::newRow("chosen preset deleted since") << true << true << 2 << QStringLiteral(u"错误|请选择矿池");
        QTest::newRow("no machine selected") << true << false << 0 << QStringLiteral(u"错误|请选择机器");
    }

    void checksBeforeTheConfirmation()
    {
        QFETCH(bool, choose);
        QFETCH(bool, deleteChosen);
        QFETCH(int, selected);
        QFETCH(QString, alert);
        // A second preset keeps the list non-empty after the chosen one is deleted. With an empty
        // list changePool would open the pool settings instead of raising this alert.
        QVERIFY(FleetTestServices::places().addPool(preset(QStringLiteral("spare"))).isOk());
        PcHomeController controller;
        openWithSelection(controller, selected);
        // A copy, since the preset may be deleted below and is still needed for the call.
        const PoolModel chosen = FleetTestServices::places().poolList().first();
        if (choose)
            controller.poolChangeAction()->selectPool(chosen);
        if (deleteChosen)
            QVERIFY(FleetTestServices::places().delPool(chosen).isOk());

        controller.poolChangeAction()->changePool();

        QCOMPARE(m_view.alerts, QStringList{alert});
        QVERIFY(m_view.confirmations.isEmpty());
        // A choice counts only while its preset exists: deleting the preset also empties
        // selectedPool.
        QCOMPARE(controller.poolChangeAction()->selectedPool().has_value(), choose && !deleteChosen);
    }

    // A stored password that cannot be read (its sealed text damaged under the right key) is
    // never sent in its place: the change is refused before its first command, in the
    // interface language, naming what could not be read, and the stored text stays.
    void unreadablePasswordIsNeverSent_data()
    {
        QTest::addColumn<QString>("damagedKey");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("refusal");
        // 0 for a pool preset, whose password is checked before the confirmation, and 1 for the
        // account, which is checked after it.
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<bool>("otherPrefix"); // the sealed form under a prefix not the current one
        const QString pool = PrefKeys::poolSettingKey;
        const QString admin = PrefKeys::adminPasswordKey;
        QTest::newRow("pool preset, English")
            << pool << "en"
            << "Nothing was sent: the password of the pool preset main could not be read. Restore the key file, or "
               "enter the password again in Settings."
            << 0 << false;
        QTest::newRow("pool preset, Chinese")
            << pool << "zh"
            << u"未发送任何指令: 矿池预设 main 的密码无法读取。请恢复密钥文件, 或在设置中重新输入密码。"_qs << 0 << false;
        QTest::newRow("administrator account, English")
            << admin << "en"
            << "Nothing was sent: the password of the administrator account could not be read. Restore the key "
               "file, or enter the account again in Settings."
            << 1 << false;
        QTest::newRow("administrator account, Chinese")
            << admin << "zh"
            << u"未发送任何指令: 管理员账户的密码无法读取。请恢复密钥文件, 或在设置中重新输入管理员账户。"_qs << 1 << false;
        QTest::newRow("pool preset under another prefix")
            << pool << "en"
            << "Nothing was sent: the password of the pool preset main could not be read. Restore the key file, or "
               "enter the password again in Settings."
            << 0 << true;
        QTest::newRow("administrator account under another prefix")
            << admin << "en"
            << "Nothing was sent: the password of the administrator account could not be read. Restore the key "
               "file, or enter the account again in Settings."
            << 1 << true;
    }

    void unreadablePasswordIsNeverSent()
    {
        QFETCH(QString, damagedKey);
        QFETCH(QString, language);
        QFETCH(QString, refusal);
        QFETCH(int, confirmations);
        QFETCH(bool, otherPrefix);
        HiCache &cache = HiCache::getInstance();
        // Stored first, so that the account is already known and the view need not be asked.
        QVERIFY(AdminAccountStore::save(AdminAccount{kUser, kAdminPassword}));
        const QString sealed = cache.rawText(damagedKey);
        // The test depends on the stored text being in sealed form; without the prefix there would
        // be nothing to damage or replace.
        QVERIFY(sealed.contains(ProtectedValueSource::prefix()));
        // Either the prefix is swapped and the rest kept, or the prefix stays and damagedSecret
        // alters the sealed text.
        const QString stored = otherPrefix ? QString(sealed).replace(ProtectedValueSource::prefix(), QStringLiteral("sbox2:"))
                                           : damagedSecret(sealed);
        QVERIFY(cache.setString(damagedKey, stored));
        // Read as on the next start.
        FleetTestServices::places().initSetting();
        const PoolModel pool = FleetTestServices::places().poolList().first();
        PcHomeController controller;
        openWithSelection(controller, m_farm.size());
        // Only a damaged pool setting makes the preset unreadable. With a damaged account the
        // preset still reads, so the refusal has to come from the account.
        QCOMPARE(controller.poolChangeAction()->isPasswordUnreadable(pool), damagedKey == PrefKeys::poolSettingKey);
        controller.poolChangeAction()->selectPool(pool);

        // The language is switched for this call only, so the Chinese rows pass only if the
        // message is put together before changePool returns.
        Translator::instance().setLanguage(language);
        controller.poolChangeAction()->changePool();
        Translator::instance().setLanguage(QStringLiteral("en"));
        QTest::qWait(200);

        QCOMPARE(m_view.alerts, QStringList{u"错误|"_qs + refusal});
        QCOMPARE(m_view.confirmations.size(), confirmations);
        // An unreadable stored account leads to a refusal and not to a new question.
        QCOMPARE(m_view.accountAsked, 0);
        QVERIFY(m_view.openedSheets.isEmpty());
        for (int i = 0; i < m_farm.size(); ++i)
            QCOMPARE(m_farm.journal(i), QStringList());
        // The refusal must not overwrite the stored text, which restoring the key file could make
        // readable again.
        QCOMPARE(cache.rawText(damagedKey), stored);
    }

    // With no preset at all the button leads to the settings' pools and closes the sheet.
    void noPresetLeadsToThePoolSettings()
    {
        // Deletes the one preset init added, which leaves the list empty.
        QVERIFY(FleetTestServices::places().delPool(FleetTestServices::places().poolList().first()).isOk());
        PcHomeController controller;
        openWithSelection(controller, 2);

        controller.poolChangeAction()->changePool();

        // The empty list is noticed even though two machines are selected, and it leads to the
        // settings without an alert.
        QCOMPARE(m_view.settingsShown, (QList<std::pair<int, int>>{{1, 3}}));
        QCOMPARE(m_view.closedSheets, 1);
        QVERIFY(m_view.alerts.isEmpty());
        QVERIFY(m_view.confirmations.isEmpty());
    }

    // The close button forgets the chosen preset and keeps the worker form.
    void closeDialogForgetsThePreset()
    {
        PcHomeController controller;
        openWithSelection(controller, 1);
        controller.poolChangeAction()->selectPool(FleetTestServices::places().poolList().first());
        // Set to 2 so that the last check can tell a kept worker form from a reset one.
        controller.poolChangeAction()->setWorkType(2);

        controller.closeDialog();

        QVERIFY(controller.poolChangeAction()->selectPoolId().isEmpty());
        QCOMPARE(controller.poolChangeAction()->workType(), 2);
    }

private:
    // Stores the farm's miners as records of the current farm and selects the first `count`.
    void openWithSelection(PcHomeController &controller, int count)
    {
        // Stores a record for each miner whatever the count, then selects the first count
        // addresses. With 0 the records exist but none is selected.
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            record.machineType = i < kTarsio ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            // Taken from the simulated miner, so the record names the same board as the miner that
            // receives the commands.
            record.cpu = m_farm.state(i).cpu;
            records.append(record);
        }
        QVERIFY(FleetTestServices::openWithSelection(controller, m_view, records, m_farm.addresses().mid(0, count)));
    }

    // Started in initTestCase and shared by all tests, so changes to a miner's behaviour last
    // until init resets them.
    FakeFarm m_farm;
    // openWithSelection gives this view to a controller. Controllers are local to the tests and so
    // end before it.
    RecordingFleetView m_view;
};

// No GUI is needed, because the recording view stands in for the page.
QTEST_GUILESS_MAIN(TestPoolChange)
#include "TestPoolChange.moc"
