/*
 * Runs the TCP request calls against one fake miner and checks the returned reply, the connections
 * and commands the miner saw, and the lines added to app.log. A test sets the miner's behaviour at
 * index 0, then makes the blocking call on another thread or the async call on its own. Behaviour
 * and journals are put back before each row, while the time-outs are shared through Timeouts and
 * shortened once at the start. A listener with a full queue plays the address that never answers.
 */
#include "miner/net/TcpUtils.h"

#include "core/util/Timeouts.h"
#include "miner/net/ReplyLimit.h"
#include "miner/worker/IsolateWorker.h"
#include "support/FakeFarm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Lets the test tables carry this type in a column. The macro has to stand at global scope, so it
// cannot move into the namespace below.
Q_DECLARE_METATYPE(FakeMinerBehaviour)

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kMinerAddress = QStringLiteral("127.1.0.10");
const QString kCommand = QStringLiteral("{\"command\":\"stats\",\"new_api\":true}");
// Runs one call as a batch worker runs its work.
class CallWorker : public IsolateWorker
{
public:
    explicit CallWorker(std::function<void()> call)
        : IsolateWorker(QStringLiteral("Isolate-1"))
        , m_call(std::move(call))
    {
    }

protected:
    void work() override { m_call(); }

private:
    // Runs on the worker's thread. Whatever the callable captured by reference must outlive the
    // worker's run.
    const std::function<void()> m_call;
};

// Where a connect is never answered (see DeafListener).
const QString kDeafAddress = QStringLiteral("127.1.0.11");

// A listener whose accept queue is full: the kernel drops the next connect's handshake, so
// that connect waits as one to an address that never answers does.
class DeafListener
{
public:
    DeafListener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Must be the port the tests pass to TcpUtils, since only the address tells this listener
        // from the fake miner.
        address.sin_port = htons(4028);
        inet_pton(AF_INET, qPrintable(kDeafAddress), &address.sin_addr);
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Each row binds the same address and port again, and the filler connection of the row
        // before may still linger in the kernel; without this option the bind could then fail.
        const int reuse = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        const auto *peer = reinterpret_cast<const sockaddr *>(&address);
        // A backlog of 0 holds one connection that nobody accepts; the filler takes it.
        m_ready = ::bind(m_listener, peer, sizeof address) == 0 && ::listen(m_listener, 0) == 0;
        // The kernel completes this handshake without an accept(), so the blocking connect returns
        // although nobody serves the listener.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        // The && keeps the connect from being tried when bind or listen failed.
        m_ready = m_ready && ::connect(m_filler, peer, sizeof address) == 0;
    }
    ~DeafListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    // The constructor reports a failure only here, so a test must check it first; otherwise a
    // connect to this address could be refused instead of left waiting.
    bool isReady() const { return m_ready; }

private:
    int m_listener = -1;
    int m_filler = -1;
    bool m_ready = false;
};

// Reads app.log from the working directory. A file that does not exist yet counts as empty, so a
// mark taken then is 0.
QByteArray logFile()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log written since `mark` (a length of app.log).
QString logSince(qsizetype mark)
{
    // The mark counts bytes, so the cut is made before decoding: the log holds Chinese text, where
    // character positions differ from byte positions.
    return QString::fromUtf8(logFile().mid(mark));
}

FakeMinerBehaviour fixed(const QString &reply)
{
    FakeMinerBehaviour b;
    b.fixedReply = reply;
    return b;
}

// Makes a blocking call on a fresh thread. wait() holds the caller until the call has returned, so
// the references to call and reply stay valid and reply is read only after it was written.
template<typename F>
TcpUtils::Reply onWorkerThread(F call)
{
    TcpUtils::Reply reply;
    QThread *thread = QThread::create([&] { reply = call(); });
    thread->start();
    thread->wait();
    delete thread;
    return reply;
}

} // namespace

class TestTcpUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before any table is built: exchange_data() writes the current time-outs into its
        // expected log lines.
        Timeouts::shortenForTests();
        // Starts the one miner that the tests address as index 0. A failure here makes Qt Test
        // skip the test functions.
        QVERIFY2(m_farm.start({.tarsio = 1, .antminer = 0, .base = kMinerAddress}), qPrintable(m_farm.error()));
    }

    // Qt Test calls this before each data row too, so a row starts with the default behaviour and
    // an empty journal.
    void init()
    {
        m_farm.setBehaviour(0, FakeMinerBehaviour());
        m_farm.clearJournals();
    }

    void exchange_data()
    {
        // exchange() passes these same settings to the calls, so the milliseconds in the expected
        // log lines match.
        const int respMs = Timeouts::current().tcpReplyMs;
        const int connectMs = Timeouts::current().tcpConnectMs;
        QTest::addColumn<FakeMinerBehaviour>("behaviour");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("retry");
        // Tells an empty reply from none at all; the reply column is "" in both cases.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QStringList>("logs"); // each must appear in the log, in this order

        // A Chinese character takes several bytes, so with one byte per chunk it never arrives
        // whole. Decoding each read by itself would garble it; the bytes must be joined first.
        FakeMinerBehaviour split = fixed(QStringLiteral(u"状态=正常,LED[1],温度[81]|"));
        split.chunkBytes = 1;
        split.chunkGapMs = 2;
        QTest::newRow("reply split over many reads, characters cut in two")
            << split << kMinerAddress << false << true << *split.fixedReply << 1 << QStringList();

        // Bytes did arrive, so the result is an empty text and not a missing one, unlike the
        // close-at-once row below.
        FakeMinerBehaviour onlyNuls;
        onlyNuls.nuls = FakeMinerBehaviour::Nuls::Only;
        QTest::newRow("only NULs give an empty text") << onlyNuls << kMinerAddress << false << true << "" << 1 << QStringList();

        FakeMinerBehaviour nulsInside = fixed(QStringLiteral("STATUS=S,Msg=ok|"));
        nulsInside.nuls = FakeMinerBehaviour::Nuls::Inside;
        QTest::newRow("NULs inside are removed") << nulsInside << kMinerAddress << false << true << "STATUS=S,Msg=ok|" << 1
                                                 << QStringList();

        FakeMinerBehaviour slow = fixed(QStringLiteral("late but in time"));
        // A third of the reply time-out leaves room for a busy machine.
        slow.delayMs = respMs / 3;
        QTest::newRow("slow reply inside the reply time-out")
            << slow << kMinerAddress << false << true << "late but in time" << 1 << QStringList();

        FakeMinerBehaviour closeAtOnce;
        closeAtOnce.answer = FakeMinerBehaviour::Answer::CloseAtOnce;
        QTest::newRow("close at once") << closeAtOnce << kMinerAddress << false << false << "" << 1
                                       << QStringList{QStringLiteral(u"TCP 警告: 连接关闭，但未收到任何数据")};

        FakeMinerBehaviour partial = fixed(QStringLiteral("STATUS=S,When=1,Code=70|STATS=0"));
        // Text has arrived when the time-out strikes, yet the caller must get no reply rather than
        // a piece that looks like one.
        partial.answer = FakeMinerBehaviour::Answer::PartialThenSilent;
        QTest::newRow("partial reply then silence is discarded")
            << partial << kMinerAddress << false << false << "" << 1
            << QStringList{QStringLiteral(u"TCP 错误: 读取超时 (respTimeout=%1 ms)").arg(respMs)};

        // The refusal comes at once, but the line still names the connect time-out. The newline in
        // the expected text checks that the reason ends the line.
        FakeMinerBehaviour refuse;
        refuse.answer = FakeMinerBehaviour::Answer::Refuse;
        QTest::newRow("nothing listening shows the connect time-out")
            << refuse << kMinerAddress << false << false << "" << 0
            << QStringList{QStringLiteral(u"TCP 错误: 连接失败或超时 (timeout=%1 ms) -> Connection refused\n").arg(connectMs)};

        // A connect that times out has its own wording, with no reason after it; the newline in
        // the expected text checks that.
        QTest::newRow("connect never answered ends at its time-out")
            << FakeMinerBehaviour() << kDeafAddress << false << false << "" << 0
            << QStringList{QStringLiteral(u"TCP 错误: 连接超时 (timeout=%1 ms)\n").arg(connectMs)};

        // The text after the arrow is left open, so the row does not depend on the wording of the
        // reason.
        QTest::newRow("host name is never looked up")
            << FakeMinerBehaviour() << "localhost" << false << false << "" << 0
            << QStringList{QStringLiteral(u"TCP 错误: 连接失败或超时 (timeout=%1 ms) -> ").arg(connectMs)};

        QTest::newRow("leading zeros are decimal octets")
            << fixed("here") << "127.001.000.010" << false << true << "here" << 1 << QStringList();

        FakeMinerBehaviour secondTry = fixed(QStringLiteral("second time lucky"));
        // The miner closes the first connection and answers the next: two connections, with null
        // logged for the first try and the text for the second.
        secondTry.closeFirst = 1;
        QTest::newRow("retry answered on the second try")
            << secondTry << kMinerAddress << true << true << "second time lucky" << 2
            << QStringList{QStringLiteral(u"第1次, 返回值: null"), QStringLiteral(u"第2次, 返回值: second time lucky")};

        // Only a missing reply is tried again. An empty text is a reply, so the count stays at one
        // connection.
        QTest::newRow("retry takes an empty reply at once")
            << onlyNuls << kMinerAddress << true << true << "" << 1 << QStringList{QStringLiteral(u"第1次, 返回值: ")};

        // Three is the number of tries in all, not of repeats after the first, as the three
        // connections show.
        QTest::newRow("retry gives up after three tries")
            << closeAtOnce << kMinerAddress << true << false << "" << 3
            << QStringList{QStringLiteral(u"第1次, 返回值: null"),
                           QStringLiteral(u"第2次, 返回值: null"),
                           QStringLiteral(u"第3次, 返回值: null"),
                           QStringLiteral(u"重试[ 3 ]次后仍然失败")};
    }

    // Blocking form, from a worker thread.
    void exchange()
    {
        QFETCH(FakeMinerBehaviour, behaviour);
        QFETCH(QString, ip);
        QFETCH(bool, retry);
        QFETCH(bool, present);
        QFETCH(QString, reply);
        QFETCH(int, connections);
        QFETCH(QStringList, logs);

        m_farm.setBehaviour(0, behaviour);
        const DeafListener deaf;
        QVERIFY(deaf.isReady());
        // The count is compared as a difference, so connections made by earlier rows do not
        // matter.
        const int connectionsBefore = m_farm.connectionCount(0);
        // Taken before the call, so that lines of earlier rows cannot satisfy this row's
        // expectations.
        const qsizetype mark = logFile().size();
        const Timeouts &t = Timeouts::current();

        const TcpUtils::Reply result = onWorkerThread([&] {
            return retry ? TcpUtils::retryTcpRequest(ip, 4028, kCommand, t.tcpReplyMs, t.tcpConnectMs)
                         : TcpUtils::sendTcpRequest(ip, 4028, kCommand, t.tcpReplyMs, t.tcpConnectMs);
        });

        QCOMPARE(result.has_value(), present);
        // The comparison above has already left the function on a mismatch, so result holds a
        // value whenever present is true.
        if (present) {
            QCOMPARE(*result, reply);
        }
        // Polled, because the miner's count may lag behind the return of the call.
        QTRY_COMPARE(m_farm.connectionCount(0) - connectionsBefore, connections);
        // Every connection that was read carried the command exactly as given.
        for (const QString &received : m_farm.journal(0)) {
            // Rows whose connections were closed unread or never made leave the journal empty and
            // pass this loop untouched.
            QCOMPARE(received, kCommand);
        }
        for (const QString &line : logs) {
            // Polled, as a line may reach the file after the call has returned.
            QTRY_VERIFY2(logSince(mark).contains(line), qPrintable(line));
        }
        // The loop above shows that each line is there; this one checks the order on a single
        // snapshot. Each search starts where the last match began, so the line for try 2 must not
        // stand before the line for try 1. A miss gives -1 and ends the test before it is used as
        // a start.
        QString log = logSince(mark);
        qsizetype at = 0;
        for (const QString &line : logs) {
            at = log.indexOf(line, at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("out of order: ") + line));
        }
    }

    void journalsEachCommandAsSent()
    {
        m_farm.setBehaviour(0, fixed("ok"));
        const Timeouts &t = Timeouts::current();
        const QStringList commands{QStringLiteral("estats"),
                                   QStringLiteral("ascset|0,ip"),
                                   QStringLiteral(u"ascset|0,setpool,a,b,0,stratum+tcp://p:3333,工人,x")};
        // The returned reply is ignored on purpose: a failed command ends the loop early, which
        // leaves the journal shorter than the list and fails the comparison below.
        onWorkerThread([&] {
            for (const QString &command : commands) {
                if (TcpUtils::sendTcpRequest(kMinerAddress, 4028, command, t.tcpReplyMs, t.tcpConnectMs) != QStringLiteral("ok")) {
                    return TcpUtils::Reply();
                }
            }
            return TcpUtils::Reply(QString());
        });
        QCOMPARE(m_farm.journal(0), commands);
    }

    // The UI thread's form returns at once, keeps the event loop running and answers later.
    void asyncFormKeepsTheEventLoopRunning()
    {
        FakeMinerBehaviour slow = fixed(QStringLiteral("STATUS=S|"));
        slow.delayMs = 200;
        // Two requests run at once, and whichever connects first is closed without an answer.
        slow.closeFirst = 1;
        m_farm.setBehaviour(0, slow);
        const Timeouts &t = Timeouts::current();

        int ticks = 0;
        int ticksAtReply = -1;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);

        std::optional<TcpUtils::Reply> single;
        std::optional<TcpUtils::Reply> retried;
        // Declared after the variables the callbacks write to, so it is destroyed before them and
        // no late callback can touch a dead local.
        QObject context;
        TcpUtils::retryTcpRequestAsync(&context, kMinerAddress, 4028, kCommand, t.tcpReplyMs, t.tcpConnectMs,
                                       [&](const TcpUtils::Reply &reply) { retried = reply; });
        TcpUtils::sendTcpRequestAsync(&context, kMinerAddress, 4028, kCommand, t.tcpReplyMs, t.tcpConnectMs,
                                      [&](const TcpUtils::Reply &reply) {
                                          single = reply;
                                          ticksAtReply = ticks;
                                      });
        // Neither callback may run inside the call that started it; both must wait for the event
        // loop.
        QVERIFY(!single && !retried);

        QTRY_VERIFY(single.has_value());
        QTRY_VERIFY(retried.has_value());
        // The ticker runs on this same thread, so a tick before the reply proves that the event
        // loop was not blocked.
        QVERIFY(ticksAtReply > 0);
        // One of the two met the closed first connection; only the retrying form survives that.
        QCOMPARE(*retried, QStringLiteral("STATUS=S|"));
        // The outer optional says that the callback ran, the inner one whether there was a reply.
        // Either no reply or the whole text is right here, but never a part.
        QVERIFY(!single->has_value() || **single == QStringLiteral("STATUS=S|"));
    }

    void asyncFormIsDroppedWithItsContext()
    {
        FakeMinerBehaviour slow = fixed(QStringLiteral("too late"));
        slow.delayMs = 500;
        m_farm.setBehaviour(0, slow);
        const Timeouts &t = Timeouts::current();

        bool called = false;
        auto *context = new QObject;
        TcpUtils::sendTcpRequestAsync(context, kMinerAddress, 4028, kCommand, t.tcpReplyMs, t.tcpConnectMs,
                                      [&](const TcpUtils::Reply &) { called = true; });
        TcpUtils::retryTcpRequestAsync(context, kMinerAddress, 4028, kCommand, t.tcpReplyMs, t.tcpConnectMs,
                                       [&](const TcpUtils::Reply &) { called = true; });
        // Both commands have reached the miner, so the context goes away in the middle of the
        // exchanges and not before they begin.
        QTRY_COMPARE(m_farm.journal(0).size(), 2);
        delete context;
        // Longer than the 500 ms delay of the replies, so a callback that was still connected
        // would have run by now.
        QTest::qWait(800);
        QVERIFY(!called);
    }

    // A reply past the bound, or one cut by a reset, fails with a line naming the miner, and the
    // client stops reading: the endless stream ends too.
    void hostileRepliesFail_data()
    {
        QTest::addColumn<FakeMinerBehaviour>("behaviour");
        // The length is that of the decoded text, so 0 would mean an empty reply and -1 is kept
        // for none.
        QTest::addColumn<qint64>("replySize"); // -1: no text
        QTest::addColumn<QString>("log");
        FakeMinerBehaviour flood;
        flood.answer = FakeMinerBehaviour::Answer::Flood;
        FakeMinerBehaviour reset;
        reset.answer = FakeMinerBehaviour::Answer::ResetMidway;
        reset.fixedReply = QStringLiteral("STATUS=S,When=1,Code=70,Msg=a reply long enough to be cut|");
        const QString tooLarge = QStringLiteral(u"TCP 错误: 回复过大, 已放弃 (ip=%1, 已收到 ").arg(kMinerAddress);

        QTest::newRow("stream without end") << flood << qint64(-1) << tooLarge;
        // Each row stored its own copy of flood, so changing it here leaves the row above without
        // an end.
        flood.floodBytes = 100 * 1024 * 1024;
        QTest::newRow("100 MB, then a close") << flood << qint64(-1) << tooLarge;
        // The bound itself is still accepted: the reply comes back whole, and the empty log column
        // means that no line is looked for.
        flood.floodBytes = ReplyLimit::maxReplyBytes;
        QTest::newRow("exactly the bound") << flood << ReplyLimit::maxReplyBytes << QString();
        QTest::newRow("reset after half a reply")
            << reset << qint64(-1) << QStringLiteral(u"TCP 错误: 连接被重置, 回复不完整 (ip=%1, 已收到 ").arg(kMinerAddress);
    }

    void hostileRepliesFail()
    {
        QFETCH(FakeMinerBehaviour, behaviour);
        QFETCH(qint64, replySize);
        QFETCH(QString, log);
        m_farm.setBehaviour(0, behaviour);
        const qsizetype mark = logFile().size();
        const Timeouts &t = Timeouts::current();

        // A reply time-out long enough that the size bound is what ends a stream.
        const TcpUtils::Reply result = onWorkerThread(
            [&] { return TcpUtils::sendTcpRequest(kMinerAddress, 4028, kCommand, 60000, t.tcpConnectMs); });

        QCOMPARE(result.has_value() ? result->size() : qint64(-1), replySize);
        if (!log.isEmpty()) {
            QTRY_VERIFY2(logSince(mark).contains(log), qPrintable(logSince(mark).right(500)));
        }
    }

    // Reply time-outs run on precise timers: a coarse one fires up to 5 % early. Best of three
    // parallel runs, so one stall of a loaded machine does not decide.
    void replyTimeOutKeepsItsSetting()
    {
        FakeMinerBehaviour mute;
        mute.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(0, mute);
        // Firing 5 % early would be 75 ms here, at 1425 ms, which the lower check below clearly
        // tells from an exact timer.
        constexpr int kReplyMs = 1500;
        // Each thread writes to its own element, so the list must not be resized or detached while
        // they run. An element left at -1 fails the lower check.
        QList<qint64> elapsed(3, -1);
        QList<QThread *> threads;
        for (qint64 &each : elapsed) {
            threads.append(QThread::create([&each] {
                QElapsedTimer clock;
                clock.start();
                TcpUtils::sendTcpRequest(kMinerAddress, 4028, kCommand, kReplyMs, 5000);
                each = clock.elapsed();
            }));
            threads.last()->start();
        }
        for (QThread *thread : std::as_const(threads)) {
            // Above the 5000 ms connect limit and the 1500 ms reply limit together, so even the
            // slowest regular run ends in time.
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        for (qint64 each : std::as_const(elapsed)) {
            // All three runs must reach the setting; the 1 ms allows for elapsed() cutting off
            // fractions, so 1499 passes.
            QVERIFY2(each >= kReplyMs - 1, qPrintable(QString::number(each)));
        }
        const qint64 best = *std::min_element(elapsed.cbegin(), elapsed.cend());
        // Only the fastest run is held to the upper limit, 1550 ms, since load can delay a run but
        // cannot make it end early.
        QVERIFY2(best - kReplyMs <= 50, qPrintable(QString::number(best)));
    }

    // A stop request ends a long wait long before its time-out: the connect, the reply and the
    // retry gap.
    // Both kinds of stop request: a thread's own, and a batch worker's, whose thread is kept
    // for later workers.
    void stopRequestEndsTheWait_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("onWorker");
        // Two kinds of stop request times three places to wait give six rows.
        for (const bool onWorker : {false, true}) {
            const char *where = onWorker ? ", batch worker" : ", thread";
            QTest::addRow("waiting for a connect%s", where) << false << kDeafAddress << onWorker;
            QTest::addRow("waiting for a reply%s", where) << false << kMinerAddress << onWorker;
            QTest::addRow("waiting between tries%s", where) << true << kMinerAddress << onWorker;
        }
    }

    void stopRequestEndsTheWait()
    {
        QFETCH(bool, retry);
        QFETCH(QString, ip);
        QFETCH(bool, onWorker);
        FakeMinerBehaviour behaviour;
        // With retry, closing at once fails the first try quickly and puts the call into the long
        // gap; without it, silence keeps the call waiting for the reply. The deaf address never
        // gets as far as this behaviour.
        behaviour.answer = retry ? FakeMinerBehaviour::Answer::CloseAtOnce : FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(0, behaviour);
        const DeafListener deaf;
        QVERIFY(deaf.isReady());
        const qsizetype mark = logFile().size();

        Timeouts longGap = Timeouts::current();
        const Timeouts saved = longGap;
        // Stretches the gap between tries to a minute, so that an early end cannot be the gap
        // running out.
        longGap.tcpRetryGapMs = 60000;
        Timeouts::replace(longGap);

        // The outer optional shows that the call returned at all; the inner one is its reply,
        // which must be missing after a stop.
        std::optional<TcpUtils::Reply> result;
        const auto call = [&] {
            result = retry ? TcpUtils::retryTcpRequest(ip, 4028, kCommand, 60000, 60000)
                           : TcpUtils::sendTcpRequest(ip, 4028, kCommand, 60000, 60000);
        };
        // Only one of the two runs the call: the thread is null for a batch worker row, and the
        // worker is otherwise never started.
        const std::unique_ptr<QThread> thread(onWorker ? nullptr : QThread::create(call));
        CallWorker worker(call);
        if (onWorker)
            QVERIFY(worker.start());
        else
            thread->start();
        if (ip == kMinerAddress)
            QTRY_COMPARE(m_farm.connectionCount(0) > 0, true);
        // Gives the call time to settle into its wait. For the deaf address this is the only
        // delay, as no connection can be counted there.
        QTest::qWait(100);
        if (onWorker)
            worker.requestInterruption();
        else
            thread->requestInterruption();
        // Ten seconds is far below the 60000 ms limits and gap, so ending within it can only be
        // the work of the stop request.
        const bool ended = onWorker ? worker.wait(QDeadlineTimer(10000)) : thread->wait(10000);
        // Put back ahead of the checks below, because a failed one leaves the function and would
        // pass the long gap on to later tests.
        Timeouts::replace(saved);
        QVERIFY(ended);
        QVERIFY(result.has_value());
        QVERIFY(!result->has_value());
        // Stopped, not failed: no line of this request (its time-outs name 60000 ms) says it
        // failed; a line of an earlier test may still come in meanwhile.
        QVERIFY2(!logSince(mark).contains(QStringLiteral("60000 ms")), qPrintable(logSince(mark)));
    }

private:
    FakeFarm m_farm;
};

// The async calls, timers and polling macros need an event loop, which the GUI-less main provides
// through a core application.
QTEST_GUILESS_MAIN(TestTcpUtils)
#include "TestTcpUtils.moc"
