#include "fleet/FleetTestServices.h"

#include "core/model/MachineLogModel.h"
#include "core/network/PcNetworkInfo.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/ChangeIpAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "miner/net/TcpUtils.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

const QString kBase = QStringLiteral("127.141.0.1");
const QString kReboot = QStringLiteral("ascset|0,reboot,1");
const QString kQuery = QStringLiteral("ascset|0,led,0-5");

// The farm of this test: 0 to 2 plain maker's miners, 3 a V410 board, 4 an Antminer.
constexpr int kV410 = 3;
constexpr int kAntminer = 4;

// A page that records what the controller asked of it and answers confirmations as told.
class RecordingView : public FleetView
{
public:
    QList<bool> answers; // the next confirmations' answers; OK once they run out
    QStringList alerts;  // "title|message"
    QStringList confirmations;
    QList<Sheet> openedSheets;
    int closedSheets = 0;
    QList<SnackBar> snackBars;

    void alert(const QString &title, const QString &message) override { alerts.append(title + u'|' + message); }
    void confirm(const QString &title, const QString &message, const QString &, const QString &,
                 std::function<void(bool)> answer) override
    {
        confirmations.append(title + u'|' + message);
        answer(answers.isEmpty() ? true : answers.takeFirst());
    }
    void showSnackBar(const SnackBar &snackBar) override { snackBars.append(snackBar); }
    void openSheet(const SheetRequest &request) override { openedSheets.append(request.sheet); }
    void closeTopSheet() override { ++closedSheets; }
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)>) override {}
    void pickFolder(const QString &, std::function<void(const QString &)>) override {}
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)>) override {}
};

// The computer's settings as the test hands them out, when the test says.
class HeldNetworkInfo : public PcNetworkInfo
{
public:
    Interface settings;
    Dns dns;
    bool holdAnswers = false;
    QList<std::function<void()>> held;

    void readInterface(QObject *, std::function<void(const Interface &)> done) override
    {
        answer([this, done] { done(settings); });
    }
    void readDnsServers(QObject *, std::function<void(const Dns &)> done) override
    {
        answer([this, done] { done(dns); });
    }
    void release()
    {
        while (!held.isEmpty())
            held.takeFirst()();
    }

private:
    void answer(const std::function<void()> &call)
    {
        if (holdAnswers)
            held.append(call);
        else
            call();
    }
};

QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What miner `address` answers to a network query now; none when nothing answers there.
TcpUtils::Reply askNetwork(const QString &address)
{
    std::optional<TcpUtils::Reply> reply;
    QObject context;
    TcpUtils::sendTcpRequestAsync(&context, address, 4028, QStringLiteral("ascset|0,ip"), 1000, 1000,
                                  [&reply](const TcpUtils::Reply &answer) { reply = answer; });
    if (!QTest::qWaitFor([&reply] { return reply.has_value(); }, 10000))
        return std::nullopt;
    return *reply;
}

} // namespace

// The IP change through the controller, over simulated miners and a fake page: the LED
// listening and its order, Stop, Save with its commands, the single-row shortcut, and the
// computer's own settings that fill the fields.
class TestChangeIpAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        m_info = static_cast<HeldNetworkInfo *>(
            ServiceRegistry::instance().put<PcNetworkInfo>(std::make_unique<HeldNetworkInfo>()));
        QVERIFY(FleetTestServices::places().changeThreadDelay(0.01));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        ServiceRegistry::instance().remove<PcNetworkInfo>();
        FleetTestServices::tearDown();
    }

    void init()
    {
        // A fresh farm each time: Save moves miners to new addresses.
        QVERIFY2(m_farm.start({.tarsio = 4, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        for (int i = 0; i < 4; ++i) {
            FakeMinerState state = m_farm.state(i);
            state.cpu = i == kV410 ? QStringLiteral("V410") : QStringLiteral("H6");
            m_farm.setState(i, state);
        }
        FleetTestServices::clearTables();
        m_view = RecordingView();
        *m_info = HeldNetworkInfo();
    }

    void cleanup() { m_farm.stop(); }

    void validators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("address");
        const QString required = QStringLiteral(u"该字段为必填项");
        const QString rangeExample = ChangeIpAction::rangeExample;
        const QString addressExample = ChangeIpAction::addressExample;
        QTest::newRow("empty") << QString() << required << required;
        QTest::newRow("one address") << QStringLiteral("127.141.3.1") << QString() << QString();
        QTest::newRow("a range") << QStringLiteral("127.141.3.1-10") << QString() << addressExample;
        QTest::newRow("reversed range") << QStringLiteral("127.141.3.10-1") << QString() << addressExample;
        QTest::newRow("octet past 255") << QStringLiteral("127.141.3.1-300") << rangeExample << addressExample;
        QTest::newRow("three octets") << QStringLiteral("127.141.3") << rangeExample << addressExample;
    }

    void validators()
    {
        QFETCH(QString, text);
        QTEST(ChangeIpAction::validateRange(text), "range");
        QTEST(ChangeIpAction::validateAddress(text, true), "address");
        // With the check box cleared, the address fields never block.
        QCOMPARE(ChangeIpAction::validateAddress(text, false), QString());
    }

    // Miners lit in the order C, A, B get orders 1, 2, 3 and the range's addresses at those
    // places, and move to the top; when all were found listening ends by itself. A range
    // shorter than the rows, or reversed, leaves the later ones without a target.
    void ledOrderGivesTheTargets_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("three addresses") << QStringLiteral("127.141.1.11-13")
                                         << QStringList{QStringLiteral("127.141.1.11"), QStringLiteral("127.141.1.12"), QStringLiteral("127.141.1.13")};
        QTest::newRow("two addresses") << QStringLiteral("127.141.1.11-12")
                                       << QStringList{QStringLiteral("127.141.1.11"), QStringLiteral("127.141.1.12"), QString()};
        QTest::newRow("reversed") << QStringLiteral("127.141.1.12-11") << QStringList{QString(), QString(), QString()};
    }

    void ledOrderGivesTheTargets()
    {
        QFETCH(QString, range);
        QFETCH(QStringList, targets);
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0, 1, 2});
        action->targetIpController()->setText(range);
        QSignalSpy announced(&controller, &PcHomeController::updated);

        action->changeIpListenStart();
        QVERIFY(action->isListening());
        const QList<int> lit{2, 0, 1};
        for (qsizetype n = 0; n < lit.size(); ++n) {
            m_farm.setLed(lit.at(n), true);
            QTRY_COMPARE_WITH_TIMEOUT(action->changeIpList().at(n).order, std::optional<qint64>(n + 1), 10000);
        }
        QTRY_VERIFY(!action->isListening());
        for (qsizetype n = 0; n < lit.size(); ++n) {
            const ChangeIpModel &row = action->changeIpList().at(n);
            QCOMPARE(row.ip, m_farm.address(lit.at(n)));
            QCOMPARE(row.led, QStringLiteral("on"));
            QCOMPARE(row.targetIp, targets.at(n));
            QVERIFY(!m_farm.state(lit.at(n)).ledOn);
        }
        QVERIFY(announced.contains(QVariantList{QStringList{ChangeIpAction::inputsId, ChangeIpAction::buttonsId, ChangeIpAction::gridId}}));
        QCOMPARE(announced.last().first().toStringList(), (QStringList{ChangeIpAction::buttonsId, ChangeIpAction::inputsId}));

        // Listen again: every row has its order, so nothing is watched.
        m_farm.clearJournals();
        action->changeIpListenStart();
        QVERIFY(!action->isListening());
        QTest::qWait(100);
        for (const int miner : lit)
            QVERIFY(m_farm.journal(miner).isEmpty());
    }

    // Stop clears every order and target; a miner lit afterwards changes nothing and is no
    // longer asked. Closing the sheet while listening does the same and resets the fields.
    void stopAndCloseEndTheListening_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("close button") << QStringLiteral("close");
    }

    void stopAndCloseEndTheListening()
    {
        QFETCH(QString, how);
        const bool close = how == u"close";
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0, 1, 2});
        action->targetIpController()->setText(QStringLiteral("127.141.1.11-13"));
        action->setUseDefaultMachineGateway(true);
        action->maskController()->setText(QStringLiteral("255.255.0.0"));
        action->gatewayController()->setText(QStringLiteral("127.141.0.254"));
        action->dns1Controller()->setText(QStringLiteral("127.141.0.53"));
        action->dns2Controller()->setText(QStringLiteral("127.141.0.54"));
        action->changeIpListenStart();
        m_farm.setLed(2, true);
        QTRY_COMPARE_WITH_TIMEOUT(action->changeIpList().first().order, std::optional<qint64>(1), 10000);

        if (close)
            controller.closeDialog();
        else
            action->changeIpListenStop();
        QVERIFY(!action->isListening());
        if (close) {
            QVERIFY(action->changeIpList().isEmpty());
            QVERIFY(!action->manualNetwork());
            QVERIFY(action->targetIpController()->text().isEmpty() && action->maskController()->text().isEmpty());
            QCOMPARE(m_view.closedSheets, 1);
        } else {
            QCOMPARE(action->changeIpList().size(), 3);
            for (const ChangeIpModel &row : action->changeIpList()) {
                QVERIFY(!row.order && !row.targetIp);
                QCOMPARE(row.led, QStringLiteral("off"));
            }
        }
        const QList<ChangeIpModel> rows = action->changeIpList();
        QTest::qWait(50); // a query already on its way when listening ended
        m_farm.clearJournals();
        m_farm.setLed(0, true);
        QTest::qWait(300);
        QCOMPARE(action->changeIpList(), rows);
        QVERIFY(m_farm.state(0).ledOn);
        QVERIFY(m_farm.journal(0).isEmpty());
    }

    // The fleet page leaving the screen does not end listening: a miner lit afterwards is
    // found and switched off, and the sheet comes back with the page, with what was found.
    void listeningOutlivesThePage()
    {
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0, 1, 2});
        action->targetIpController()->setText(QStringLiteral("127.141.1.11-13"));
        action->changeIpListenStart();
        m_farm.setLed(2, true);
        QTRY_COMPARE_WITH_TIMEOUT(action->changeIpList().first().order, std::optional<qint64>(1), 10000);

        controller.onClose();
        QVERIFY(action->isListening());
        QVERIFY(controller.awaitsItsPage());
        m_farm.setLed(1, true);
        QTRY_COMPARE_WITH_TIMEOUT(action->changeIpList().at(1).order, std::optional<qint64>(2), 10000);
        QCOMPARE(action->changeIpList().at(1).ip, std::optional<QString>(m_farm.address(1)));
        QCOMPARE(action->changeIpList().at(1).targetIp, std::optional<QString>(QStringLiteral("127.141.1.12")));
        QTRY_VERIFY(!m_farm.state(1).ledOn);

        m_view.openedSheets.clear();
        controller.setView(&m_view);
        controller.onReturn();
        QCOMPARE(m_view.openedSheets, QList<FleetView::Sheet>{FleetView::Sheet::ChangeIp});
        QVERIFY(action->isListening());
        QCOMPARE(action->changeIpList().first().targetIp, std::optional<QString>(QStringLiteral("127.141.1.11")));
        QCOMPARE(action->changeIpList().at(1).order, std::optional<qint64>(2));
        controller.closeDialog();
        QVERIFY(!controller.awaitsItsPage());
    }

    // Save with the box set sends the typed DNS servers, the static address with the typed
    // mask and gateway, and the reboot (none for a V410 board); the miners then answer on
    // their new addresses. With the box cleared no DNS command goes out and each miner keeps
    // its own mask and gateway; a miner without them is failed and gets nothing.
    void saveSendsTheNetworkSettings_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("typed settings") << true;
        QTest::newRow("the miners' own") << false;
    }

    void saveSendsTheNetworkSettings()
    {
        QFETCH(bool, manual);
        PcHomeController controller;
        // Miner 1's record has no mask or gateway.
        ChangeIpAction *action = open(controller, {0, 1, kV410}, 1);
        action->targetIpController()->setText(QStringLiteral("127.141.1.21-23"));
        action->setUseDefaultMachineGateway(manual);
        action->maskController()->setText(QStringLiteral("255.255.0.0"));
        action->gatewayController()->setText(QStringLiteral("127.141.0.254"));
        action->dns1Controller()->setText(QStringLiteral("127.141.0.53"));
        action->dns2Controller()->setText(QStringLiteral("127.141.0.54"));
        action->changeIpListenStart();
        for (const int miner : {kV410, 0, 1}) {
            m_farm.setLed(miner, true);
            QTRY_VERIFY_WITH_TIMEOUT(!m_farm.state(miner).ledOn, 10000);
        }
        QTRY_VERIFY(!action->isListening());
        m_farm.clearJournals();

        action->changeIpSave();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);

        QCOMPARE(m_view.confirmations, QStringList{QStringLiteral(u"提示|修改后机器会自动进行重启")});
        QVERIFY(!action->manualNetwork());
        QVERIFY(action->targetIpController()->text().isEmpty());
        QCOMPARE(m_view.closedSheets, 1); // the result message closes the sheet
        const QString dns = QStringLiteral("ascset|0,dns,127.141.0.53,127.141.0.54");
        const QStringList v410Static{QStringLiteral("ascset|0,ip,s,127.141.1.21,") + (manual ? QStringLiteral("255.255.0.0,127.141.0.254") : QStringLiteral("255.255.255.0,127.141.0.254"))};
        const QString plainStatic = QStringLiteral("ascset|0,ip,s,127.141.1.22,") + (manual ? QStringLiteral("255.255.0.0,127.141.0.254") : QStringLiteral("255.255.255.0,127.141.0.200"));
        QCOMPARE(m_farm.journal(kV410), manual ? QStringList{dns} + v410Static : v410Static);
        QCOMPARE(m_farm.journal(0), manual ? (QStringList{dns, plainStatic, kReboot}) : (QStringList{plainStatic, kReboot}));
        if (manual) {
            QCOMPARE(m_view.snackBars.first().text, QStringLiteral("3 successful"));
            QCOMPARE(m_farm.journal(1).size(), 3);
        } else {
            QCOMPARE(m_view.snackBars.first().text, QStringLiteral("2 successful\n1 failed"));
            QVERIFY(m_farm.journal(1).isEmpty());
        }
        for (const auto &[miner, target] : {std::pair{kV410, QStringLiteral("127.141.1.21")}, std::pair{0, QStringLiteral("127.141.1.22")}}) {
            QTRY_COMPARE(m_farm.listeningAddress(miner), target);
            const TcpUtils::Reply reply = askNetwork(target);
            QVERIFY2(reply && reply->contains(QStringLiteral("Static ") + target), qPrintable(reply.value_or(QStringLiteral("no answer"))));
            QVERIFY(!askNetwork(m_farm.address(miner)));
        }
        QVERIFY(askNetwork(m_farm.address(1)).has_value() != manual);
    }

    // One row: the typed address becomes its target after a second question; a range gives
    // it none, which is said. Two rows without a target: only "无IP数据".
    void saveWithoutTargets_data()
    {
        QTest::addColumn<QList<int>>("miners");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("confirmations");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<bool>("sent");
        const QString first = QStringLiteral(u"提示|修改后机器会自动进行重启");
        const QString second = QStringLiteral(u"注意|仅仅改这一条数据吗?");
        const QString noData = QStringLiteral(u"提示|无IP数据");
        QTest::newRow("one row, one address") << QList<int>{0} << QStringLiteral("127.141.1.31") << QList<bool>{}
                                              << QStringList{first, second} << QStringList() << true;
        QTest::newRow("one row, cancelled") << QList<int>{0} << QStringLiteral("127.141.1.31") << QList<bool>{true, false}
                                            << QStringList{first, second} << QStringList() << false;
        QTest::newRow("one row, a range") << QList<int>{0} << QStringLiteral("127.141.1.31-32") << QList<bool>{}
                                          << QStringList{first} << QStringList{noData} << false;
        QTest::newRow("two rows") << QList<int>{0, 1} << QStringLiteral("127.141.1.31") << QList<bool>{}
                                  << QStringList{first} << QStringList{noData} << false;
        QTest::newRow("invalid form") << QList<int>{0} << QStringLiteral("127.141.1") << QList<bool>{} << QStringList()
                                      << QStringList() << false;
    }

    void saveWithoutTargets()
    {
        QFETCH(QList<int>, miners);
        QFETCH(QString, range);
        QFETCH(bool, sent);
        QFETCH(QList<bool>, answers);
        m_view.answers = answers;
        PcHomeController controller;
        ChangeIpAction *action = open(controller, miners);
        action->targetIpController()->setText(range);

        action->changeIpSave();
        if (sent)
            QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);
        else
            QTest::qWait(200);

        QTEST(m_view.confirmations, "confirmations");
        QTEST(m_view.alerts, "alerts");
        QCOMPARE(m_farm.journal(0).isEmpty(), !sent);
        // A cancelled second question leaves the row without a target.
        if (m_view.confirmations.size() == 2)
            QCOMPARE(action->changeIpList().first().targetIp.value_or(QString()), sent ? QStringLiteral("127.141.1.31") : QString());
        if (sent)
            QCOMPARE(m_farm.journal(0).last(), kReboot);
    }

    // One row: the first address is typed and the second question cancelled, another one
    // typed and saved: both questions come again and only the second address reaches the
    // miner.
    void singleRowRetypedAfterCancel()
    {
        m_view.answers = {true, false};
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0});
        action->targetIpController()->setText(QStringLiteral("127.141.1.31"));
        action->changeIpSave();
        QTest::qWait(100);
        QVERIFY(m_farm.journal(0).isEmpty());
        QCOMPARE(action->changeIpList().first().targetIp.value_or(QString()), QString());

        action->targetIpController()->setText(QStringLiteral("127.141.1.32"));
        action->changeIpSave();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);
        const QString first = QStringLiteral(u"提示|修改后机器会自动进行重启");
        const QString second = QStringLiteral(u"注意|仅仅改这一条数据吗?");
        QCOMPARE(m_view.confirmations, (QStringList{first, second, first, second}));
        const QStringList journal = m_farm.journal(0);
        QCOMPARE(journal.size(), 2);
        QVERIFY2(journal.first().startsWith(QStringLiteral("ascset|0,ip,s,127.141.1.32,")), qPrintable(journal.first()));
        QCOMPARE(journal.last(), kReboot);
    }

    // One row that already has a target from an earlier single-row Save: a newly typed
    // address replaces it after both questions.
    void singleRowTypedAddressReplacesTheTarget()
    {
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0});
        // Both questions answered, then the miner is gone before the commands: the row keeps
        // its target while the result message is on its way.
        action->targetIpController()->setText(QStringLiteral("127.141.1.33"));
        m_view.answers = {true, true};
        FakeMinerBehaviour refuse;
        refuse.answer = FakeMinerBehaviour::Answer::Refuse;
        m_farm.setBehaviour(0, refuse);
        action->changeIpSave();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 1, 30000);
        QCOMPARE(action->changeIpList().first().targetIp, std::optional<QString>(QStringLiteral("127.141.1.33")));

        m_farm.setBehaviour(0, FakeMinerBehaviour());
        m_farm.clearJournals();
        m_view.confirmations.clear();
        action->targetIpController()->setText(QStringLiteral("127.141.1.34"));
        action->changeIpSave();
        QTRY_COMPARE_WITH_TIMEOUT(m_view.snackBars.size(), 2, 30000);
        QCOMPARE(m_view.confirmations.size(), 2);
        QVERIFY(!m_farm.journal(0).isEmpty());
        QVERIFY2(m_farm.journal(0).first().startsWith(QStringLiteral("ascset|0,ip,s,127.141.1.34,")), qPrintable(m_farm.journal(0).first()));
    }

    // An Antminer's record holds no CPU, and a real one answers the LED query with an error
    // status: it cannot be found by its LED. Its button pressed first, it still gets no order
    // and no target; the two maker's miners lit in turn get orders 1 and 2, and listening
    // ends without waiting for the Antminer, which is asked once.
    void antminerAnsweringAnErrorIsNotWaitedFor()
    {
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0, 1, kAntminer});
        QCOMPARE(action->changeIpList().at(0).cpuType, std::optional<QString>(QStringLiteral("H6")));
        QCOMPARE(action->changeIpList().at(2).ip, m_farm.address(kAntminer));
        QCOMPARE(action->changeIpList().at(2).cpuType, std::nullopt);
        action->targetIpController()->setText(QStringLiteral("127.141.1.41-43"));
        m_farm.setLed(kAntminer, true);
        action->changeIpListenStart();
        QTRY_COMPARE(m_farm.journal(kAntminer).size(), 1);
        for (const int miner : {1, 0}) {
            m_farm.setLed(miner, true);
            QTRY_VERIFY_WITH_TIMEOUT(!m_farm.state(miner).ledOn, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!action->isListening(), 10000);

        const QList<ChangeIpModel> rows = action->changeIpList();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).ip, m_farm.address(1));
        QCOMPARE(rows.at(0).order, std::optional<qint64>(1));
        QCOMPARE(rows.at(0).targetIp, std::optional<QString>(QStringLiteral("127.141.1.41")));
        QCOMPARE(rows.at(1).ip, m_farm.address(0));
        QCOMPARE(rows.at(1).order, std::optional<qint64>(2));
        QCOMPARE(rows.at(1).targetIp, std::optional<QString>(QStringLiteral("127.141.1.42")));
        QCOMPARE(rows.at(2).ip, m_farm.address(kAntminer));
        QCOMPARE(rows.at(2).order, std::nullopt);
        QVERIFY(rows.at(2).targetIp.value_or(QString()).isEmpty());
        QCOMPARE(rows.at(2).led, QStringLiteral("off"));
        QCOMPARE(m_farm.journal(kAntminer), QStringList{kQuery});
    }

    // A record whose CPU is an empty text keeps it: the watcher then waits for LED value 1.
    // Stop sends "stop" to the watcher, which logs it before it ends.
    void emptyCpuTextStaysAnotherCpu()
    {
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0, 1}, -1, 1);
        QCOMPARE(action->changeIpList().at(1).cpuType, std::optional<QString>(QString()));
        action->targetIpController()->setText(QStringLiteral("127.141.1.51-52"));
        action->changeIpListenStart();
        QTRY_VERIFY(m_farm.journal(1).count(kQuery) >= 2);
        QVERIFY(action->changeIpList().at(1).targetIp.value_or(QString()).isEmpty());
        action->changeIpListenStop();
        QTRY_VERIFY(logText().contains(QStringLiteral(u"Isolate-1 收到停止指令 isOver = [true]")));
        QTRY_VERIFY(logText().contains(QStringLiteral(u"线程结束 Isolate-1")));
    }

    // The computer's settings fill mask, gateway and both DNS fields (one server: both), but
    // not a field the operator typed in before they came, nor after the sheet closed.
    void computerSettingsFillUntypedFields()
    {
        m_info->settings = {QStringLiteral("255.255.254.0"), QStringLiteral("127.141.0.1")};
        m_info->dns = {{QStringLiteral("127.141.8.8")}, QString()};
        m_info->holdAnswers = true;
        PcHomeController controller;
        ChangeIpAction *action = open(controller, {0, 1});
        QCOMPARE(m_view.openedSheets, QList<FleetView::Sheet>{FleetView::Sheet::ChangeIp});
        action->gatewayController()->setText(QStringLiteral("127.141.0.9"));
        m_info->release();
        m_info->release();
        QCOMPARE(action->maskController()->text(), QStringLiteral("255.255.254.0"));
        QCOMPARE(action->gatewayController()->text(), QStringLiteral("127.141.0.9"));
        QCOMPARE(action->dns1Controller()->text(), QStringLiteral("127.141.8.8"));
        QCOMPARE(action->dns2Controller()->text(), QStringLiteral("127.141.8.8"));

        controller.closeDialog();
        action->_buildChangeIpDialog();
        controller.closeDialog();
        m_info->release();
        m_info->release();
        QVERIFY(action->maskController()->text().isEmpty());
        QVERIFY(action->dns1Controller()->text().isEmpty());
    }

private:
    // Stores the farm's miners as records of the current farm, selects `miners` and opens
    // the change-IP sheet. The record of `withoutNetwork` has no mask and gateway; that of
    // `emptyCpu` an empty CPU text.
    ChangeIpAction *open(PcHomeController &controller, const QList<int> &miners, int withoutNetwork = -1,
                         int emptyCpu = -1)
    {
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        QStringList selected;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            record.machineType = i == kAntminer ? QStringLiteral(u"蚂蚁矿机") : QStringLiteral("Tarsio");
            if (i == emptyCpu)
                record.cpu = QStringLiteral("");
            else if (i != kAntminer)
                record.cpu = m_farm.state(i).cpu;
            if (i != withoutNetwork) {
                record.mask = QStringLiteral("255.255.255.0");
                record.gateway = i == kV410 ? QStringLiteral("127.141.0.254") : QStringLiteral("127.141.0.200");
            }
            records.append(record);
        }
        for (const int miner : miners)
            selected.append(m_farm.address(miner));
        if (!FleetTestServices::openWithSelection(controller, m_view, records, selected))
            qWarning("the selection could not be made");
        controller.onSegmentPressed(QStringLiteral("4"));
        return controller.changeIpAction();
    }

    FakeFarm m_farm;
    RecordingView m_view;
    HeldNetworkInfo *m_info = nullptr;
};

QTEST_GUILESS_MAIN(TestChangeIpAction)
#include "TestChangeIpAction.moc"
