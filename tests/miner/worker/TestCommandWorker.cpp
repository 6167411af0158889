/*
 * Runs CommandWorker through FanOut against a fake farm of three miners and checks what reached
 * each miner, what was reported for its address and what was logged. shardData() builds the job,
 * runShard() starts it and waits in the event loop, and the tests then read the farm's journals.
 * The farm lives for the whole run, so init() resets behaviour and journals before each row. The
 * log file app.log is not emptied between rows, so the expected lines have to be specific. Two
 * static helpers of the worker, for error replies and for masking, are tested on plain texts.
 */
#include "core/util/Timeouts.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

const QString kBase = QStringLiteral("127.48.0.1");
// The reboot in the form the caller gives it. An Antminer must receive kRestart in its place.
const QString kReboot = QStringLiteral("ascset|0,reboot,1");
const QString kRestart = QStringLiteral("{\"command\":\"restart\"}");
const QString kMask = QStringLiteral("255.255.0.0");
const QString kGateway = QStringLiteral("127.48.0.254");

// The farm of this test: 0 a plain maker's miner, 1 a V410 board, 2 an Antminer.
enum Miner {
    // The values are indexes into the farm and into the device list of shardData(). They depend on
    // start() placing the two tarsio miners before the Antminer.
    Plain = 0,
    V410 = 1,
    Antminer = 2,
};

// What one run reported. finished stays false when the start fails or the time runs out, so tests
// check it before anything else.
struct Outcome
{
    bool finished = false;
    // Address -> result, over every kind-0 message; a device without result has no entry.
    QHash<QString, QString> results;
    // Number of results in each message, in order of arrival; it shows whether results came
    // bundled.
    QList<int> windowSizes;
};

// Puts all devices into one shard, so a single worker handles them in turn. It returns once that
// worker has finished or after 60 seconds.
Outcome runShard(const IsolateMultiMessageData &data)
{
    // Declared before fanOut and so destroyed after it. The lambdas below hold a reference to it
    // for as long as signals can arrive.
    Outcome outcome;
    FanOut fanOut;
    // The payload is a list of texts, each a JSON object with an address under "key" and its reply
    // under "value". A second result for the same address would replace the first, which is why
    // tests also look at windowSizes or the number of entries.
    QObject::connect(&fanOut, &FanOut::resultsReceived, [&outcome](quint64, const QVariant &payload) {
        const QStringList texts = payload.toStringList();
        outcome.windowSizes.append(static_cast<int>(texts.size()));
        for (const QString &text : texts) {
            const QJsonObject pair = QJsonDocument::fromJson(text.toUtf8()).object();
            outcome.results.insert(pair.value(QStringLiteral("key")).toString(), pair.value(QStringLiteral("value")).toString());
        }
    });
    QObject::connect(&fanOut, &FanOut::finished, [&outcome](quint64) { outcome.finished = true; });
    const QList<QList<ScanIpModel>> shards{data.ips};
    // The factory gives the worker its own copy of the job, narrowed to its shard. If the start is
    // refused, the outcome goes back unfinished and the caller's check fails.
    if (!fanOut.start(shards, [&data](const QList<ScanIpModel> &shard, const QString &name) {
            IsolateMultiMessageData copy = data;
            copy.ips = shard;
            return new CommandWorker(copy, name);
        }))
        return outcome;
    // qWaitFor handles events while it waits, so signals from the worker can be delivered. A plain
    // blocking wait would hold them back.
    outcome.finished = QTest::qWaitFor([&outcome] { return outcome.finished; }, 60000);
    return outcome;
}

// Seconds since the epoch in a journal entry become "<s>", so expectations stay fixed.
QStringList normalised(const QStringList &journal)
{
    // Ten digits or more can only be the time here: "softoff,1:1718000000" becomes
    // "softoff,1:<s>", while addresses and ports have shorter runs of digits.
    static const QRegularExpression seconds(QStringLiteral("\\d{10,}"));
    QStringList out;
    // Takes a copy of each entry, because replace() changes the text in place.
    for (QString entry : journal)
        out.append(entry.replace(seconds, QStringLiteral("<s>")));
    return out;
}

// Reads the log from the working directory. A file that cannot be opened counts as not containing
// the text, so a check that a line is absent passes then as well.
bool logContains(const QString &text)
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text);
}

} // namespace

class TestCommandWorker : public QObject
{
    Q_OBJECT

private slots:
    // Sets up what stays the same for the whole run. The processor names are given here and not in
    // init(), which resets behaviour and journals but not the state.
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        FakeMinerState plain = m_farm.state(Plain);
        plain.cpu = QStringLiteral("H6");
        m_farm.setState(Plain, plain);
        FakeMinerState v410 = m_farm.state(V410);
        v410.cpu = QStringLiteral("V410");
        m_farm.setState(V410, v410);
    }

    // Ends the workers while the farm still exists; the farm is a member and goes with the test
    // object.
    void cleanupTestCase() { QVERIFY(FanOut::endAllWorkers(10000)); }

    // Qt Test calls this before each row, so a journal holds the commands of that row alone.
    void init()
    {
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        m_farm.clearJournals();
    }

    // Each family gets its own form of every operation, and no device sees another's forms.
    void rewritesPerFamily_data()
    {
        // The first column is the list given to all three miners. The others are the journals
        // expected from them, so a command missing there was held back for that miner.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QStringList>("v410");
        QTest::addColumn<QStringList>("antminer");

        const QString led = QStringLiteral("ascset|0,led,0-1");
        QTest::newRow("led on") << QStringList{led} << QStringList{led} << QStringList{led} << QStringList{led};
        QTest::newRow("reboot") << QStringList{kReboot} << QStringList{kReboot} << QStringList{kReboot}
                                << QStringList{kRestart};
        const QString dhcp = QStringLiteral("ascset|0,ip,d");
        // The V410 board gets the address change without the reboot that follows it in the list.
        // The other two still get theirs.
        QTest::newRow("dhcp") << QStringList{dhcp, kReboot} << QStringList{dhcp, kReboot} << QStringList{dhcp}
                              << QStringList{dhcp, kRestart};
        const QString staticIp = QStringLiteral("ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]");
        // The placeholders are filled from the device's own record. shardData() sets the target
        // address to the current one, so each miner is told to keep its address.
        const auto staticFor = [this](int miner) {
            return QStringLiteral("ascset|0,ip,s,") + m_farm.address(miner) + u',' + kMask + u',' + kGateway;
        };
        QTest::newRow("static") << QStringList{staticIp, kReboot} << QStringList{staticFor(Plain), kReboot}
                                << QStringList{staticFor(V410)} << QStringList{staticFor(Antminer), kRestart};
        QTest::newRow("sleep") << QStringList{QStringLiteral("ascset|0,softoff")}
                               << QStringList{QStringLiteral("ascset|0,softoff")}
                               << QStringList{QStringLiteral("ascset|0,softoff,1:<s>")}
                               << QStringList{QStringLiteral("ascset|0,softoff")};
        // Waking takes three forms: a reboot for the plain miner, the command with a time added
        // for the V410 board, and a restart for the Antminer.
        QTest::newRow("wake") << QStringList{QStringLiteral("ascset|0,softon,1")} << QStringList{kReboot}
                              << QStringList{QStringLiteral("ascset|0,softon,1:<s>")} << QStringList{kRestart};

        const QString pool = QStringLiteral("ascset|0,setpool,root,s3cret,0,stratum+tcp://p1:3333,w1.[%work_ip%],x");
        const auto worker = [this](int miner) { return QStringLiteral("w1.") + QString(m_farm.address(miner)).replace(u'.', u'x'); };
        // The V410 board gets setpool as the command itself. The Antminer gets a JSON addpool
        // without the account, its password or the pool number. The journals are compared letter
        // by letter, so line breaks and blanks in that JSON count.
        QTest::newRow("pool")
            << QStringList{pool, kReboot}
            << QStringList{QStringLiteral("ascset|0,setpool,root,s3cret,0,stratum+tcp://p1:3333,") + worker(Plain) + QStringLiteral(",x"), kReboot}
            << QStringList{QStringLiteral("setpool|root,s3cret,0,stratum+tcp://p1:3333,") + worker(V410) + QStringLiteral(",x"), kReboot}
            << QStringList{QStringLiteral("{\n              \"command\": \"addpool\",\n              \"parameter\": \"stratum+tcp://p1:3333,")
                               + worker(Antminer) + QStringLiteral(",x\"\n            }"),
                           kRestart};
    }

    void rewritesPerFamily()
    {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, plain);
        QFETCH(QStringList, v410);
        QFETCH(QStringList, antminer);
        const IsolateMultiMessageData data = shardData(commands);
        const Outcome outcome = runShard(data);
        QVERIFY(outcome.finished);

        QCOMPARE(normalised(m_farm.journal(Plain)), plain);
        QCOMPARE(normalised(m_farm.journal(V410)), v410);
        QCOMPARE(normalised(m_farm.journal(Antminer)), antminer);
        QCOMPARE(outcome.results.size(), 3);
        // The three results arrive in one message, not one by one.
        QCOMPARE(outcome.windowSizes, QList<int>{3});
    }

    // One result per device: the last reply, "未响应" for a dead one, an earlier error reply.
    void reportsOneResultPerDevice()
    {
        // Two failures are set up: one miner refuses the connection, the other answers with an
        // error status. They must lead to different results.
        FakeMinerBehaviour refuse;
        refuse.answer = FakeMinerBehaviour::Answer::Refuse;
        m_farm.setBehaviour(V410, refuse);
        FakeMinerBehaviour failing;
        failing.answer = FakeMinerBehaviour::Answer::ErrorStatus;
        m_farm.setBehaviour(Antminer, failing);

        // The plain miner rejects the first command (STATUS=E) and accepts the last.
        const Outcome outcome = runShard(shardData({QStringLiteral("bogus"), QStringLiteral("ascset|0,led,0-1")}));
        QVERIFY(outcome.finished);

        const QString plain = outcome.results.value(m_farm.address(Plain));
        // The later success does not cover the earlier error, so the operator still sees that
        // "bogus" was rejected.
        QVERIFY2(CommandWorker::hasErrorStatus(plain), qPrintable(plain));
        QCOMPARE(outcome.results.value(m_farm.address(V410)), CommandWorker::noAnswer);
        QVERIFY(CommandWorker::hasErrorStatus(outcome.results.value(m_farm.address(Antminer))));
        // An error reply does not end the list: the second command went out as well.
        QCOMPARE(m_farm.journal(Plain).size(), 2);
        QVERIFY(m_farm.journal(V410).isEmpty());
    }

    // A static address never goes out without a valid mask and gateway: nothing reaches that miner.
    void staticWithoutMaskSendsNothing_data()
    {
        // With false the mask comes from the device's record; with true it is whatever was typed
        // into the command.
        QTest::addColumn<bool>("manualNetwork");
        QTest::addColumn<QString>("command");
        QTest::newRow("own mask absent") << false << QStringLiteral("ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]");
        QTest::newRow("typed mask empty") << true << QStringLiteral("ascset|0,ip,s,[%ip%],,127.48.0.254");
        QTest::newRow("typed mask not a netmask") << true << QStringLiteral("ascset|0,ip,s,[%ip%],255.0.255.0,127.48.0.254");
        QTest::newRow("typed mask not dotted") << true << QStringLiteral("ascset|0,ip,s,[%ip%],24,127.48.0.254");
        QTest::newRow("typed gateway a name") << true << QStringLiteral("ascset|0,ip,s,[%ip%],255.255.255.0,gw.local");
        QTest::newRow("typed gateway with a line break")
            << true << QStringLiteral("ascset|0,ip,s,[%ip%],255.255.255.0,127.48.0.254\nascset|0,reboot,1");
    }

    void staticWithoutMaskSendsNothing()
    {
        QFETCH(bool, manualNetwork);
        QFETCH(QString, command);
        // The DNS command stands before the static one, so an empty journal proves that the list
        // is checked before its first command is sent.
        IsolateMultiMessageData data = shardData({QStringLiteral("ascset|0,dns,1.1.1.1,8.8.8.8"), command, kReboot});
        data.manualNetwork = manualNetwork;
        data.ips[Plain].mask.reset();
        const Outcome outcome = runShard(data);
        QVERIFY(outcome.finished);

        QVERIFY(m_farm.journal(Plain).isEmpty());
        QCOMPARE(outcome.results.value(m_farm.address(Plain)), CommandWorker::failed);
        // When just the plain miner lacks a mask, the rest of the shard carries on. In the typed
        // rows the bad value is part of the command for all devices, so this check would not hold.
        if (!manualNetwork)
            QCOMPARE(m_farm.journal(Antminer).size(), 2); // DNS skipped, static and restart sent
    }

    // More than 10 devices with a reboot wait before the first device; 10 do not.
    void stormGuard_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<bool>("waits");
        QTest::newRow("11 devices") << 11 << true;
        QTest::newRow("10 devices") << 10 << false;
    }

    void stormGuard()
    {
        QFETCH(int, devices);
        QFETCH(bool, waits);
        IsolateMultiMessageData data;
        data.cmdList = {kReboot};
        // With a farm delay of 1 ms, a long time before the first command can only come from the
        // guard.
        data.threadDelayMs = 1;
        // The plain miner first, then refused addresses of this test's block.
        data.ips.append(device(m_farm.address(Plain)));
        // Counts from 1 because the plain miner is already in the list, so the total equals
        // devices.
        for (int i = 1; i < devices; ++i)
            data.ips.append(device(FakeFarm::addressAt(QStringLiteral("127.48.9.1"), i)));

        // The line names the device count. The one logged for 11 devices therefore cannot be
        // mistaken for one about 10 when the second row searches the same log.
        const QString line = QStringLiteral(u"该线程设备数量超过10台(") + QString::number(devices) + QStringLiteral(u"台)且包含重启指令");
        QElapsedTimer clock;
        clock.start();
        bool reached = false;
        qint64 firstCommandMs = -1;
        QTimer probe;
        probe.setInterval(5);
        // Runs inside the event loop of runShard() and notes when the journal first has an entry.
        // The time is seen up to one interval late, and the clock starts before the worker does.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!reached && !m_farm.journal(Plain).isEmpty()) {
                reached = true;
                firstCommandMs = clock.elapsed();
            }
        });
        probe.start();
        const Outcome outcome = runShard(data);
        QVERIFY(outcome.finished);
        QVERIFY(reached);
        QCOMPARE(m_farm.journal(Plain), QStringList{kReboot});
        // The addresses that refuse the connection are reported too.
        QCOMPARE(outcome.results.size(), devices);
        if (waits) {
            // Retried, because the line may reach the file later than the signals reach the test.
            QTRY_VERIFY(logContains(line));
            QVERIFY2(firstCommandMs >= Timeouts::current().stormGuardMinMs, qPrintable(QString::number(firstCommandMs)));
        } else {
            QVERIFY(!logContains(line));
        }
    }

    // A reboot-only list: a pause of the farm's thread delay after each device that got the
    // reboot itself, 200 ms (shortened here) when the delay could not be read.
    void pausesAfterALoneReboot_data()
    {
        // -1 stands for a delay that could not be read. The test turns it into an empty optional
        // instead of passing it on.
        QTest::addColumn<int>("threadDelayMs");
        QTest::addColumn<QStringList>("lines");
        // The delay given appears in the expected line, so 37 shows that the job's own value was
        // used and not the fallback.
        QTest::newRow("thread delay read") << 37
                                           << QStringList{QStringLiteral(u"[指令] - 该线程执行重启或者唤醒操作, 延时37毫秒: ascset|0,reboot,1")};
        QTest::newRow("thread delay unreadable")
            << -1
            << QStringList{QStringLiteral(u"[错误] - 获取延迟时间失败: "),
                           QStringLiteral(u"[指令] - 该线程执行重启或者唤醒操作, 延时%1毫秒: ascset|0,reboot,1")
                               .arg(Timeouts::current().threadDelayFallbackMs)};
    }

    void pausesAfterALoneReboot()
    {
        QFETCH(int, threadDelayMs);
        QFETCH(QStringList, lines);
        IsolateMultiMessageData data = shardData({kReboot});
        if (threadDelayMs < 0)
            data.threadDelayMs.reset();
        else
            data.threadDelayMs = threadDelayMs;
        const Outcome outcome = runShard(data);
        QVERIFY(outcome.finished);

        QCOMPARE(outcome.results.size(), 3);
        // This wait of 100 ms is logged in both rows, so it does not depend on the thread delay.
        QTRY_VERIFY(logContains(QStringLiteral(u"[指令] - 最后一条指令是重启, 延时100毫秒: ascset|0,reboot,1")));
        for (const QString &line : lines)
            QTRY_VERIFY2(logContains(line), qPrintable(line));
    }

    void hasErrorStatus_data()
    {
        // E and F count as errors and S does not. The status may be plain text, or in JSON a list,
        // an object or a bare letter.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("error");
        QTest::newRow("text ok") << QStringLiteral("STATUS=S,When=1,Code=119,Msg=ASC 0 set OK|") << false;
        QTest::newRow("text error") << QStringLiteral("STATUS=E,When=1,Code=14,Msg=Invalid command|") << true;
        QTest::newRow("text fatal") << QStringLiteral("STATUS=F,When=1,Code=0,Msg=x|") << true;
        QTest::newRow("json list ok") << QStringLiteral("{\"STATUS\":[{\"STATUS\":\"S\"}],\"id\":1}") << false;
        QTest::newRow("json list error") << QStringLiteral("{\"STATUS\":[{\"STATUS\":\"E\"}],\"id\":1}") << true;
        QTest::newRow("json object error") << QStringLiteral("{\"STATUS\":{\"STATUS\":\"F\"},\"id\":1}") << true;
        QTest::newRow("json plain error") << QStringLiteral("{\"STATUS\":\"E\"}") << true;
        QTest::newRow("no status") << QStringLiteral("hello") << false;
        QTest::newRow("text error after blanks") << QStringLiteral("\r\n STATUS=E,Code=14|") << true;
        QTest::newRow("json after blanks") << QStringLiteral(" \t{\"STATUS\":\"E\"}") << true;
        // The mark in front is not white space to a JSON parser, so it has to be dropped before
        // the reply is read.
        QTest::newRow("json after a byte order mark") << QStringLiteral("\uFEFF{\"STATUS\":\"E\"}") << true;
        // The reply is one quoted text and not a status field, although the letters STATUS=E occur
        // in it.
        QTest::newRow("a JSON text quoting an error status") << QStringLiteral("\"STATUS=E\"") << false;
        // The brace suggests JSON, but the text does not parse. It is then searched like a plain
        // reply, and STATUS=E is found.
        QTest::newRow("broken json falls back to the text form") << QStringLiteral("{\"STATUS=E\"") << true;
    }

    void hasErrorStatus()
    {
        QFETCH(QString, reply);
        QTEST(CommandWorker::hasErrorStatus(reply), "error");
    }

    // Log lines never show the administrator account or a pool password.
    void forLogMasksCredentials_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("secrets");
        // Tells whether the pool address may stay readable. That holds while the number of fields
        // is as expected.
        QTest::addColumn<bool>("urlShown");
        const QStringList usual{QStringLiteral("s3cret"), QStringLiteral("poolpw"), QStringLiteral("root")};
        QTest::newRow("plain") << QStringLiteral("ascset|0,setpool,root,s3cret,0,stratum+tcp://p1:3333,w1,poolpw")
                               << usual << true;
        QTest::newRow("v410") << QStringLiteral("setpool|root,s3cret,1,stratum+tcp://p1:3333,w1,poolpw") << usual << true;
        QTest::newRow("antminer") << QStringLiteral("{\n              \"command\": \"addpool\",\n              \"parameter\": \"stratum+tcp://p1:3333,w1,poolpw\"\n            }")
                                  << QStringList{QStringLiteral("poolpw")} << true;
        // A comma inside a password shifts the fields: nothing of them is shown.
        QTest::newRow("comma in the pool password")
            << QStringLiteral("ascset|0,setpool,root,s3cret,0,stratum+tcp://p1:3333,w1,xq7,zk\"9")
            << QStringList{QStringLiteral("xq7"), QStringLiteral("zk\"9"), QStringLiteral("s3cret")} << false;
        // The extra comma makes seven fields where six belong. Which field holds a secret can no
        // longer be told, so the address is hidden along with the rest.
        QTest::newRow("comma in the administrator password")
            << QStringLiteral("ascset|0,setpool,root,xq7,zk9,0,stratum+tcp://p1:3333,w1,poolpw")
            << QStringList{QStringLiteral("xq7"), QStringLiteral("zk9"), QStringLiteral("poolpw")} << false;
        // The parameter normally has three fields: address, user and password. Four make the split
        // uncertain, so the address is hidden here as well.
        QTest::newRow("comma in the antminer pool password")
            << QStringLiteral("{\"command\":\"addpool\",\"parameter\":\"stratum+tcp://p1:3333,w1,xq7,zk9\"}")
            << QStringList{QStringLiteral("xq7"), QStringLiteral("zk9")} << false;
    }

    void forLogMasksCredentials()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, secrets);
        QFETCH(bool, urlShown);
        const QString shown = CommandWorker::forLog(command);
        for (const QString &secret : secrets)
            QVERIFY2(!shown.contains(secret), qPrintable(shown));
        // Checked in both directions: hiding a well-formed address fails, and so does showing one
        // from a shifted list.
        QCOMPARE(shown.contains(QLatin1String("stratum+tcp://p1:3333")), urlShown);
    }

private:
    // Sets address and port and nothing else. That is enough for the reboot list of stormGuard(),
    // which needs no mask or gateway.
    static ScanIpModel device(const QString &ip)
    {
        ScanIpModel model;
        model.ip = ip;
        model.port = 4028;
        return model;
    }

    // A complete job for the three miners, in farm order, so data.ips[Plain] is the plain miner.
    // Tests change single values in the copy they get back.
    IsolateMultiMessageData shardData(const QStringList &commands) const
    {
        IsolateMultiMessageData data;
        data.cmdList = commands;
        data.threadDelayMs = 1;
        data.adminUser = QStringLiteral("root");
        data.adminPassword = QStringLiteral("s3cret");
        for (int i = 0; i < m_farm.size(); ++i) {
            ScanIpModel model = device(m_farm.address(i));
            model.targetIp = model.ip;
            model.mask = kMask;
            model.gateway = kGateway;
            model.cpuType = m_farm.state(i).cpu;
            // The Antminer is marked by its machine type. The two others share "Tarsio" and differ
            // in the processor type copied from the farm's state.
            model.machineType = i == Antminer ? QStringLiteral(u"蚂蚁矿机") : QStringLiteral("Tarsio");
            data.ips.append(model);
        }
        return data;
    }

    // Started once in initTestCase() and used by the tests that send commands. Its state and
    // journals outlast a single row.
    FakeFarm m_farm;
};

QTEST_GUILESS_MAIN(TestCommandWorker)
#include "TestCommandWorker.moc"
