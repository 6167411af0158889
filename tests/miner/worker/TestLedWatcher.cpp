#include "core/util/Timeouts.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/LedWatcher.h"
#include "support/FakeFarm.h"

#include <QTest>

namespace {

const QString kBase = QStringLiteral("127.140.0.1");
const QString kSwitchOff = QStringLiteral("ascset|0,led,0-0");

// The farm of this test: 0 to 2 plain maker's miners, 3 a V410 board, 4 an Antminer.
constexpr int kV410 = 3;
constexpr int kAntminer = 4;

// One watcher run over one shard, with what it sent.
struct WatchRun
{
    FanOut fanOut;
    QStringList found;
    QList<MessagePort> ports;
    bool finished = false;

    explicit WatchRun(const QList<ScanIpModel> &devices)
    {
        fanOut.setAcceptsKind2(true);
        QObject::connect(&fanOut, &FanOut::resultsReceived, [this](quint64, const QVariant &payload) {
            found.append(payload.toString());
        });
        QObject::connect(&fanOut, &FanOut::kind2Received, [this](quint64, const QVariant &payload) {
            ports.append(payload.value<MessagePort>());
        });
        QObject::connect(&fanOut, &FanOut::finished, [this](quint64) { finished = true; });
        const Result<quint64> started = fanOut.start(QList<QList<ScanIpModel>>{devices}, [](const QList<ScanIpModel> &shard, const QString &name) {
            return new LedWatcher(IsolateKillableData{shard}, name);
        });
        if (!started)
            qWarning("the watcher did not start");
    }
};

} // namespace

// The LED watcher over simulated miners of both families: who counts as lit, the order of
// the reports, the switch-off, and "stop" on its port.
class TestLedWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY2(m_farm.start({.tarsio = 4, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        for (int i = 0; i < 4; ++i) {
            FakeMinerState state = m_farm.state(i);
            state.cpu = i == kV410 ? QStringLiteral("V410") : QStringLiteral("H6");
            m_farm.setState(i, state);
        }
    }

    void cleanupTestCase() { QVERIFY(FanOut::endAllWorkers(10000)); }

    void init()
    {
        for (int i = 0; i < m_farm.size(); ++i) {
            m_farm.setBehaviour(i, FakeMinerBehaviour());
            m_farm.setLed(i, false);
        }
        m_farm.clearJournals();
    }

    // The query and the lit rule of each kind of device.
    void litRule_data()
    {
        QTest::addColumn<std::optional<QString>>("cpu");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("lit");
        const QString v410Query = QStringLiteral("ascset|0,led,0-255");
        const QString query = QStringLiteral("ascset|0,led,0-5");
        const auto info = [](const QString &value) {
            return QStringLiteral("STATUS=I,When=1,Code=118,Msg=ASC 0 set info: LED[%1],Description=x|").arg(value);
        };
        const std::optional<QString> v410 = QStringLiteral("V410");
        const std::optional<QString> other = QStringLiteral("H6");
        const std::optional<QString> none;
        QTest::newRow("V410 lit") << v410 << info(QStringLiteral("170")) << v410Query << true;
        QTest::newRow("V410 with 1") << v410 << info(QStringLiteral("1")) << v410Query << false;
        QTest::newRow("other lit") << other << info(QStringLiteral("1")) << query << true;
        QTest::newRow("other with 170") << other << info(QStringLiteral("170")) << query << false;
        QTest::newRow("other off") << other << info(QStringLiteral("0")) << query << false;
        QTest::newRow("other without LED item") << other << QStringLiteral("STATUS=E,Msg=Invalid command|") << query << false;
        QTest::newRow("empty CPU text is another CPU") << std::optional<QString>(QString()) << info(QStringLiteral("1")) << query << true;
        QTest::newRow("no CPU: any answer") << none << QStringLiteral("STATUS=S,When=1,Code=119,Msg=ASC 0 set OK|") << query << true;
        // What an Antminer answers: it has no LED query on this port.
        QTest::newRow("no CPU: an error status is never lit")
            << none << QStringLiteral("STATUS=E,When=1,Code=14,Msg=Invalid command,Description=cgminer 4.9.3|") << query << false;
        QTest::newRow("no CPU: a JSON error status is never lit")
            << none << QStringLiteral(R"({"STATUS":[{"STATUS":"E","Code":14,"Msg":"Invalid command"}],"id":1})") << query << false;
        QTest::newRow("V410: an error status is never lit") << v410 << QStringLiteral("STATUS=E,LED[170]|") << v410Query << false;
        QTest::newRow("no CPU: empty answer") << none << QString() << query << false;
    }

    void litRule()
    {
        QFETCH(std::optional<QString>, cpu);
        QFETCH(QString, reply);
        ScanIpModel device;
        device.cpuType = cpu;
        QTEST(LedWatcher::queryCommand(device), "query");
        QTEST(LedWatcher::isLit(device, reply), "lit");
    }

    void parseLedStatusTakesTheFirstItem()
    {
        QCOMPARE(ParseMachineLogUtils::parseLedStatus(QStringLiteral("a LED[170] b LED[1]")), QStringLiteral("170"));
        QCOMPARE(ParseMachineLogUtils::parseLedStatus(QStringLiteral("LED[] led[1] LED[2")), QString());
    }

    // Miners lit one after another are reported in that order, each once, switched off and
    // watched no more; the Antminer, which answers the query with an error status, is asked
    // once and never reported. The watcher ends by itself once all the others were found.
    // Its first message is its port.
    void reportsEachLitMinerOnceInTheirOrder()
    {
        m_farm.setLed(kAntminer, true); // its button pressed: it still says nothing of it
        WatchRun run(devices({0, 1, kAntminer, 2, kV410}));
        QTRY_COMPARE(run.ports.size(), 1);
        QVERIFY(run.ports.first().isOpen());
        QTRY_COMPARE(m_farm.journal(kAntminer).size(), 1);
        const QList<int> order{2, 0, kV410, 1};
        QStringList expected;
        for (const int miner : order) {
            m_farm.setLed(miner, true);
            expected.append(m_farm.address(miner));
            QTRY_COMPARE_WITH_TIMEOUT(run.found, expected, 10000);
            QTRY_VERIFY(!m_farm.state(miner).ledOn);
        }
        QTRY_VERIFY(run.finished);
        QVERIFY(!run.ports.first().isOpen());
        QCOMPARE(run.found, expected);
        QCOMPARE(m_farm.journal(kAntminer), QStringList{QStringLiteral("ascset|0,led,0-5")});
        for (const int miner : order) {
            const QStringList journal = m_farm.journal(miner);
            QCOMPARE(journal.last(), kSwitchOff);
            QCOMPARE(journal.count(kSwitchOff), 1);
            const QString query = miner == kV410 ? QStringLiteral("ascset|0,led,0-255") : QStringLiteral("ascset|0,led,0-5");
            QCOMPARE(journal.count(query), journal.size() - 1);
        }
    }

    // "stop" ends the watching; a miner that never lights up is asked no more.
    void stopEndsTheWatching()
    {
        WatchRun run(devices({0, 1}));
        QTRY_COMPARE(run.ports.size(), 1);
        QTRY_VERIFY(m_farm.journal(1).size() >= 2);
        run.ports.first().send(QStringLiteral("something else"));
        QTest::qWait(50);
        QVERIFY(!run.finished);
        run.ports.first().send(LedWatcher::stopText);
        QTRY_VERIFY(run.finished);
        const int asked = m_farm.journal(0).size() + m_farm.journal(1).size();
        QTest::qWait(100);
        QCOMPARE(m_farm.journal(0).size() + m_farm.journal(1).size(), asked);
        QVERIFY(run.found.isEmpty());
    }

    // A shard of miners that all answer with an error status ends at once, having found none.
    void minersWithoutAnLedQueryEndTheWatching()
    {
        FakeMinerBehaviour failing;
        failing.answer = FakeMinerBehaviour::Answer::ErrorStatus;
        m_farm.setBehaviour(0, failing);
        WatchRun run(devices({kAntminer, 0}));
        QTRY_VERIFY(run.finished);
        QVERIFY(run.found.isEmpty());
        QCOMPARE(m_farm.journal(kAntminer).size(), 1);
        QCOMPARE(m_farm.journal(0).size(), 1);
    }

    // "stop" during a query ends the watcher after it; a lit LED found by it is still reported.
    void stopDuringAQueryStillReportsIt()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 300;
        m_farm.setBehaviour(1, slow);
        m_farm.setLed(1, true);
        WatchRun run(devices({1, 0}));
        QTRY_COMPARE(run.ports.size(), 1);
        QTRY_COMPARE(m_farm.journal(1).size(), 1);
        run.ports.first().send(LedWatcher::stopText);
        QTRY_VERIFY(run.finished);
        QCOMPARE(run.found, QStringList{m_farm.address(1)});
        QVERIFY(m_farm.journal(0).isEmpty());
    }

private:
    QList<ScanIpModel> devices(const QList<int> &miners) const
    {
        QList<ScanIpModel> list;
        for (const int miner : miners) {
            ScanIpModel device;
            device.ip = m_farm.address(miner);
            device.port = m_farm.port();
            // As the change-IP rows hand it over: none where the record has none.
            if (miner != kAntminer)
                device.cpuType = m_farm.state(miner).cpu;
            list.append(device);
        }
        return list;
    }

    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestLedWatcher)
#include "TestLedWatcher.moc"
