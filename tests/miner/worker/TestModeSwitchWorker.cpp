/*
 * Runs mode-switch commands against a small simulated farm and checks two things: the exact
 * commands each miner recorded, and the result text that came back for its address. A test sets
 * miner behaviour if it needs to, then calls runShard, which drives one worker through a FanOut
 * and blocks until it finishes. After that the test compares the farm's journals with the returned
 * hash. The farm is shared by every test, so behaviours and journals are reset before each data
 * row, while the CPU texts set at the start stay for the whole run.
 */
#include "core/util/Timeouts.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/ModeSwitchWorker.h"
#include "support/FakeFarm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QString kBase = QStringLiteral("127.115.0.1");
const QString kReboot = QStringLiteral("ascset|0,reboot,1");
// Result texts that take the place of a miner's reply when there was none, or when it was judged
// bad.
const QString kNoAnswer = QStringLiteral(u"未响应");
const QString kFailed = QStringLiteral(u"失败");

// The farm of this test: 0 a plain maker's miner, 1 a V410 board, 2 an Antminer.
enum Miner {
    // The values are farm indices: the farm numbers its tarsio miners first and the Antminers
    // after them, so they must agree with the counts passed to start().
    Plain = 0,
    V410 = 1,
    Antminer = 2,
};

// Address -> result over every kind-0 message; a device without result has no entry.
QHash<QString, QString> runShard(const QList<ScanIpModel> &devices, const QStringList &commands)
{
    // Declared before fanOut, as is the flag below: the slots hold references to both, and locals
    // are destroyed in reverse order, so fanOut goes first.
    QHash<QString, QString> results;
    bool finished = false;
    FanOut fanOut;
    QObject::connect(&fanOut, &FanOut::resultsReceived, [&results](quint64, const QVariant &payload) {
        // One message can carry several results, each a JSON object text such as {"key": address,
        // "value": reply}. A second result for the same address would replace the first.
        for (const QString &text : payload.toStringList()) {
            const QJsonObject pair = QJsonDocument::fromJson(text.toUtf8()).object();
            results.insert(pair.value(QStringLiteral("key")).toString(), pair.value(QStringLiteral("value")).toString());
        }
    });
    QObject::connect(&fanOut, &FanOut::finished, [&finished](quint64) { finished = true; });
    const QList<QList<ScanIpModel>> shards{devices};
    // A start that fails skips the wait, so finished stays false and the warning below is given.
    if (fanOut.start(shards, [&commands](const QList<ScanIpModel> &shard, const QString &name) {
            IsolateMultiMessageData data;
            data.ips = shard;
            data.cmdList = commands;
            return new ModeSwitchWorker(std::move(data), name);
        }))
        finished = QTest::qWaitFor([&finished] { return finished; }, 60000);
    // After a failed start or a timeout the hash still goes back with whatever had arrived, and
    // the caller's comparisons decide.
    if (!finished)
        qWarning("the mode-switch run did not finish");
    return results;
}

} // namespace

// The mode-switch worker over simulated miners: what each board receives, and how each reply
// is judged.
class TestModeSwitchWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        // The state is read, changed and written back whole so that its other fields keep their
        // values. device() later copies this CPU text into the model handed to the worker.
        FakeMinerState plain = m_farm.state(Plain);
        plain.cpu = QStringLiteral("H6");
        m_farm.setState(Plain, plain);
        FakeMinerState v410 = m_farm.state(V410);
        v410.cpu = QStringLiteral("V410");
        m_farm.setState(V410, v410);
    }

    void cleanupTestCase() { QVERIFY(FanOut::endAllWorkers(10000)); }

    void init()
    {
        // Qt Test calls init() before every data row, so a fixed or missing reply set by one row
        // can't reach the next.
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        // Journals are compared as whole lists, so commands left from an earlier row would break
        // the match.
        m_farm.clearJournals();
    }

    // A V410 board takes the mode and level in its own commands; no other device sees them.
    // The Antminer refuses the mode command, so it fails and gets nothing more.
    void whatEachBoardReceives_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QStringList>("v410");
        // Whether the V410's address has an entry in the results at all, whatever its text.
        QTest::addColumn<bool>("v410Reports");

        const QString normal = QStringLiteral("ascset|0,workmode,0");
        const QString performance = QStringLiteral("ascset|0,workmode,1");
        const QString power = QStringLiteral("ascset|0,workmode,2");
        const QString v410Power = QStringLiteral("ascset|0,workmode,set,0");
        const auto level = [](const QString &l) { return QStringLiteral("ascset|0,power-level-set,") + l; };
        const auto board = [](const QString &b) { return QStringLiteral("ascset|0,worklevel,set,") + b; };

        // Nothing is sent to the V410 here, so it has no result either; in the next row the reboot
        // alone is enough to give it one.
        QTest::newRow("normal, no restart") << QStringList{normal} << QStringList{normal} << QStringList() << false;
        QTest::newRow("performance, restart") << QStringList{performance, kReboot} << QStringList{performance, kReboot}
                                              << QStringList{kReboot} << true;
        // Level 13 reaches the V410 as 3 and 11 as 1, ten less each, while 3 becomes -3 and 0
        // stays 0.
        QTest::newRow("power 13, restart")
            << QStringList{power, level("13"), kReboot} << QStringList{power, level("13"), kReboot}
            << QStringList{v410Power, board("3"), kReboot} << true;
        QTest::newRow("power 11") << QStringList{power, level("11")} << QStringList{power, level("11")}
                                  << QStringList{v410Power, board("1")} << true;
        QTest::newRow("power 3") << QStringList{power, level("3")} << QStringList{power, level("3")}
                                 << QStringList{v410Power, board("-3")} << true;
        QTest::newRow("power 0 has no pair") << QStringList{power, level("0")} << QStringList{power, level("0")}
                                             << QStringList{v410Power, board("0")} << true;
        // The mode command still goes to the V410, but with its level left out the address gets no
        // entry.
        QTest::newRow("power 16 skips the level") << QStringList{power, level("16")} << QStringList{power, level("16")}
                                                  << QStringList{v410Power} << false;
    }

    void whatEachBoardReceives()
    {
        QFETCH(QStringList, commands);
        const QHash<QString, QString> results = runShard(devices(), commands);

        QTEST(m_farm.journal(Plain), "plain");
        QTEST(m_farm.journal(V410), "v410");
        // The refused first command is the only one journalled, even in rows with two or three
        // commands.
        QCOMPARE(m_farm.journal(Antminer), QStringList{commands.first()});
        QVERIFY(results.contains(m_farm.address(Plain)));
        QVERIFY(results.value(m_farm.address(Plain)).contains(QStringLiteral("STATUS=S")));
        QTEST(results.contains(m_farm.address(V410)), "v410Reports");
        // value() gives an empty string for a missing address, so this also proves that the
        // Antminer was reported.
        QCOMPARE(results.value(m_farm.address(Antminer)), kFailed);
    }

    // "failed" is looked for first; then one of "success", "STATUS=I", "STATUS=S" must be
    // there. The final reboot's reply is the result whatever it says.
    void repliesAreJudged_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("sent");

        const QStringList mode{QStringLiteral("ascset|0,workmode,1")};
        const QStringList twoSteps{QStringLiteral("ascset|0,workmode,2"), QStringLiteral("ascset|0,power-level-set,12")};
        const QString ok = QStringLiteral("STATUS=S,Msg=set OK|");
        QTest::newRow("STATUS=S") << mode << ok << ok << 1;
        QTest::newRow("STATUS=I") << mode << QStringLiteral("STATUS=I,Msg=info|") << QStringLiteral("STATUS=I,Msg=info|") << 1;
        QTest::newRow("success") << mode << QStringLiteral("{\"result\":\"success\"}") << QStringLiteral("{\"result\":\"success\"}") << 1;
        QTest::newRow("failed wins over STATUS=S") << mode << QStringLiteral("STATUS=S,Msg=failed|") << kFailed << 1;
        QTest::newRow("neither word nor status") << mode << QStringLiteral("STATUS=E,Msg=bad|") << kFailed << 1;
        QTest::newRow("failed first step stops") << twoSteps << QStringLiteral("failed") << kFailed << 1;
        // The fixed reply answers both commands, so it must pass the judgement of the mode step
        // for the reboot to go out and make sent 2.
        QTest::newRow("reboot reply unjudged") << QStringList{mode.first(), kReboot} << ok << ok << 2;
    }

    void repliesAreJudged()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, reply);
        FakeMinerBehaviour fixed;
        fixed.fixedReply = reply;
        m_farm.setBehaviour(Plain, fixed);

        const QHash<QString, QString> results = runShard({device(Plain)}, commands);

        QTEST(results.value(m_farm.address(Plain)), "result");
        // QTEST needs the exact type of the column, which is int, while size() returns a wider
        // type in Qt 6.
        QTEST(static_cast<int>(m_farm.journal(Plain).size()), "sent");
    }

    // No retry: one silent command is "未响应" and nothing more goes out.
    void unansweredIsNoAnswer()
    {
        FakeMinerBehaviour silent;
        // The miner journals a command even when it leaves it unanswered, so a single entry shows
        // both that it was not repeated and that the level never followed.
        silent.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(Plain, silent);

        const QHash<QString, QString> results
            = runShard({device(Plain)}, {QStringLiteral("ascset|0,workmode,2"), QStringLiteral("ascset|0,power-level-set,12")});

        QCOMPARE(results.value(m_farm.address(Plain)), kNoAnswer);
        QCOMPARE(m_farm.journal(Plain), QStringList{QStringLiteral("ascset|0,workmode,2")});
    }

private:
    ScanIpModel device(int index) const
    {
        ScanIpModel device;
        device.ip = m_farm.address(index);
        device.port = m_farm.port();
        // Read from the farm at the time of the call, so a changed CPU text counts only for models
        // made afterwards.
        device.cpuType = m_farm.state(index).cpu;
        return device;
    }

    QList<ScanIpModel> devices() const { return {device(Plain), device(V410), device(Antminer)}; }

    FakeFarm m_farm;
};

// Provides a QCoreApplication without a GUI; the wait in runShard processes its events, which lets
// signals from the worker's side arrive.
QTEST_GUILESS_MAIN(TestModeSwitchWorker)
#include "TestModeSwitchWorker.moc"
