/*
 * Runs FanOut with scripted workers and checks how it cuts devices into shards, delivers messages,
 * finishes, stops, replaces runs and reports failed starts. A test hands workers to start(), then
 * lets the event loop run through the QTRY macros or qWait, and the signals that arrive are
 * compared with the scripts. Run ids tell one run's signals from another's. Worker threads and
 * their stack size are shared by the whole process, so cleanup() ends all workers after each test
 * and OneKeptThread undoes its setting when it goes out of scope.
 */
#include "core/util/Timeouts.h"
#include "miner/net/StopRequest.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/WorkerThreads.h"

#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A worker whose start record is the messages it sends, with a pause before each.
class ScriptedWorker : public IsolateWorker
{
public:
    ScriptedWorker(QString name, QList<WorkerMessage> script, int pauseMs = 0)
        : IsolateWorker(std::move(name))
        , m_script(std::move(script))
        , m_pauseMs(pauseMs)
    {
    }

protected:
    void work() override
    {
        for (const WorkerMessage &message : std::as_const(m_script)) {
            // A false return means the pause was cut short by a stop, so the rest of the script is
            // dropped. The pause comes before the message: a worker stopped during its first pause
            // sends nothing.
            if (!pause(m_pauseMs))
                return;
            send(message.kind, message.payload);
        }
    }

private:
    const QList<WorkerMessage> m_script;
    const int m_pauseMs;
};

// Notes, when it is deleted, whether its thread had ended by then.
class NotingWorker : public ScriptedWorker
{
public:
    NotingWorker(QString name, QList<bool> *endedAtDeletion)
        : ScriptedWorker(std::move(name), {})
        , m_endedAtDeletion(endedAtDeletion)
    {
    }
    // A deadline of zero makes wait() answer at once instead of blocking: true if the thread has
    // ended, false if it still runs. The list must outlive the worker, since the destructor writes
    // to it.
    ~NotingWorker() override { m_endedAtDeletion->append(wait(QDeadlineTimer(0))); }

private:
    QList<bool> *m_endedAtDeletion;
};

// One kept worker thread, and no further one can be started while it lasts: the stack size
// of new threads is below the system minimum.
class OneKeptThread
{
public:
    OneKeptThread()
    {
        const std::atomic_bool never{false};
        // The thread has to be reserved before the stack size is lowered; in the other order this
        // one could not be started either.
        WorkerThreads::reserve(1, never);
        WorkerThreads::setStackSize(1);
    }
    // Runs also when a failed check leaves the test early, so the tiny stack size cannot make
    // thread starts fail in later tests.
    ~OneKeptThread() { WorkerThreads::setStackSize(0); }
    OneKeptThread(const OneKeptThread &) = delete;
    OneKeptThread &operator=(const OneKeptThread &) = delete;
};

// What a worker found on its thread as it began.
struct Probe
{
    // Written on the worker's thread and polled by the test, hence atomic. Null means that the
    // worker has not begun yet.
    std::atomic<QThread *> thread = nullptr;
    // Starts as true so that a worker that never ran fails the check for false, rather than
    // passing it by default.
    std::atomic_bool stoppedAtStart = true;
    // An object it released with deleteLater, which nothing on its thread deletes later.
    QPointer<QObject> released;
};

class ProbeWorker : public IsolateWorker
{
public:
    ProbeWorker(QString name, Probe *probe, int pauseMs)
        : IsolateWorker(std::move(name))
        , m_probe(probe)
        , m_pauseMs(pauseMs)
    {
    }

protected:
    void work() override
    {
        m_probe->stoppedAtStart = StopRequest::requested();
        auto *released = new QObject;
        m_probe->released = released;
        // This only posts a deletion event to the current thread. The object goes when that event
        // is handled, which lets the test see whether leftovers are cleared before the thread is
        // used again.
        released->deleteLater();
        // Stored last: once the test sees a thread here, the stop flag and the released object
        // above have been recorded as well.
        m_probe->thread = QThread::currentThread();
        pause(m_pauseMs);
    }

private:
    Probe *const m_probe;
    const int m_pauseMs;
};

// The payload travels as a QVariant holding a string list, which is why the receiving slots unpack
// it with toStringList().
WorkerMessage results(const QStringList &texts)
{
    return WorkerMessage{WorkerMessage::Results, texts};
}

} // namespace

class TestFanOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Timeouts::shortenForTests(); }
    // Runs after each test and each data row, also after a failed one, so that no worker of one
    // test is still running in the next. Threads that do not end within five seconds fail the
    // test.
    void cleanup() { QVERIFY(FanOut::endAllWorkers(5000)); }

    void cutsDevicesIntoShards_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QList<int>>("sizes");
        // Builds the expected sizes: count shards of the same size, then the tail. For example,
        // repeat(22, 2, {1}) is 22 twos and a one, together 45 devices.
        auto repeat = [](int count, int size, QList<int> tail = {}) {
            QList<int> sizes(count, size);
            return sizes + tail;
        };
        // The expected shard size is devices divided by threads, rounded up: 45 / 30 gives 2, so
        // 22 full shards and a last one of 1. That makes 23 shards, fewer than the 30 threads
        // allowed.
        QTest::newRow("45 on 30 threads") << 45 << 30 << repeat(22, 2, {1});
        QTest::newRow("31 on 30 threads") << 31 << 30 << repeat(15, 2, {1});
        QTest::newRow("100 on 30 threads") << 100 << 30 << repeat(25, 4);
        // 1000 / 30 rounds up to 34; 29 shards take 986 devices and the last one gets the
        // remaining 14.
        QTest::newRow("1000 on 30 threads") << 1000 << 30 << repeat(29, 34, {14});
        QTest::newRow("250 on 100 threads") << 250 << 100 << repeat(83, 3, {1});
        QTest::newRow("2000 on 200 threads") << 2000 << 200 << repeat(200, 10);
        QTest::newRow("fewer devices than threads") << 7 << 30 << repeat(7, 1);
        QTest::newRow("one device") << 1 << 30 << QList<int>{1};
        QTest::newRow("no device") << 0 << 30 << QList<int>{};
        // Without threads there is nothing to divide by; the expected answer is no shards,
        // although there are five devices.
        QTest::newRow("no thread") << 5 << 0 << QList<int>{};
    }
    void cutsDevicesIntoShards()
    {
        QFETCH(int, devices);
        QFETCH(int, threads);
        QFETCH(QList<int>, sizes);
        QList<int> list;
        for (int i = 0; i < devices; ++i)
            list.append(i);

        const QList<QList<int>> shards = FanOut::shards(list, threads);

        QList<int> actualSizes;
        QList<int> joined;
        for (const QList<int> &shard : shards) {
            actualSizes.append(static_cast<int>(shard.size()));
            joined += shard;
        }
        QCOMPARE(actualSizes, sizes);
        // The row without threads has five devices but expects no shards, so the joined list could
        // not match there.
        if (!sizes.isEmpty())
            QCOMPARE(joined, list); // consecutive, in order, nothing lost
    }

    void namesWorkersFromOne()
    {
        QCOMPARE(FanOut::workerName(0), QStringLiteral("Isolate-1"));
        QCOMPARE(FanOut::workerName(22), QStringLiteral("Isolate-23"));
    }

    void deliversEveryResultThenFinishesOnce()
    {
        FanOut fanOut;
        QSignalSpy resultSpy(&fanOut, &FanOut::resultsReceived);
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        QStringList order;
        connect(&fanOut, &FanOut::resultsReceived, this, [&](quint64, const QVariant &payload) {
            order += payload.toStringList();
        });
        connect(&fanOut, &FanOut::finished, this, [&](quint64) { order += QStringLiteral("done"); });

        // The third shard is empty but still gets a worker, which ends without sending. So three
        // workers are expected to run, and the three results come from a1, a2 and b1.
        const QList<QList<QString>> shards{{QStringLiteral("a1"), QStringLiteral("a2")},
                                           {QStringLiteral("b1")},
                                           {}};
        const auto started = fanOut.start(shards, [](const QList<QString> &shard, const QString &name) {
            QList<WorkerMessage> script;
            for (const QString &item : shard)
                script.append(results({name + QLatin1Char(':') + item}));
            return new ScriptedWorker(name, script, 5);
        });
        QVERIFY(started.isOk());
        QCOMPARE(started.value(), fanOut.runId());
        QCOMPARE(fanOut.runningWorkers(), 3);

        QTRY_COMPARE(finishedSpy.count(), 1);
        QCOMPARE(finishedSpy.at(0).at(0).toULongLong(), fanOut.runId());
        QCOMPARE(resultSpy.count(), 3);
        QCOMPARE(order.last(), QStringLiteral("done"));
        order.removeLast();
        // The workers run side by side, so the order between them can differ from run to run.
        // Sorting removes that, after "done" has been checked to be last and taken out.
        order.sort();
        QCOMPARE(order,
                 (QStringList{QStringLiteral("Isolate-1:a1"), QStringLiteral("Isolate-1:a2"),
                              QStringLiteral("Isolate-2:b1")}));
        QVERIFY(!fanOut.isRunning());
        // Keeps handling events for a while, so that a second finished signal would be counted.
        QTest::qWait(50);
        QCOMPARE(finishedSpy.count(), 1);
    }

    // Each worker of a run that has ended is deleted, and only once its thread has ended:
    // deleting it sooner would wait for the thread on this one.
    void deletesEachWorkerOnceItsThreadHasEnded_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("started here") << false;
        QTest::newRow("started in the background") << true;
    }

    void deletesEachWorkerOnceItsThreadHasEnded()
    {
        QFETCH(bool, inBackground);
        // Declared outside the block that holds the fan-out, because the workers' destructors
        // append to it.
        QList<bool> endedAtDeletion;
        {
            FanOut fanOut;
            fanOut.setStartsInBackground(inBackground);
            QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
            const QList<QList<int>> shards(20, QList<int>{1});
            QVERIFY(fanOut
                        .start(shards,
                               [&endedAtDeletion](const QList<int> &, const QString &name) {
                                   return new NotingWorker(name, &endedAtDeletion);
                               })
                        .isOk());
            QTRY_COMPARE(finishedSpy.count(), 1);
            // Deletion is polled on its own, since the finished signal does not promise that the
            // 20 workers have already been deleted.
            QTRY_COMPARE(endedAtDeletion.size(), 20);
        }
        QCOMPARE(endedAtDeletion, QList<bool>(20, true));
    }

    void stoppedRunChangesNothingLater()
    {
        FanOut fanOut;
        QSignalSpy resultSpy(&fanOut, &FanOut::resultsReceived);
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        QList<IsolateWorker *> workers;
        // With a minute's pause before the only message, a worker can end within the five seconds
        // below only if the stop interrupts its pause.
        for (int i = 0; i < 4; ++i)
            workers.append(new ScriptedWorker(FanOut::workerName(i), {results({QStringLiteral("late")})}, 60000));
        QVERIFY(fanOut.start(workers).isOk());

        QElapsedTimer clock;
        clock.start();
        fanOut.stop();
        // Waits are interruptible: the threads end long before their minute-long pause.
        QVERIFY(FanOut::endAllWorkers(5000));
        QVERIFY(clock.elapsed() < 5000);
        // Gives anything still queued from the stopped run a chance to be delivered before the
        // signals are counted.
        QTest::qWait(50);
        QCOMPARE(resultSpy.count(), 0);
        QCOMPARE(finishedSpy.count(), 0);
        QVERIFY(!fanOut.isRunning());
    }

    void replacedRunIgnoresTheOldWorkers()
    {
        FanOut fanOut;
        QList<quint64> resultRuns;
        QList<quint64> finishedRuns;
        connect(&fanOut, &FanOut::resultsReceived, this, [&](quint64 run, const QVariant &) { resultRuns.append(run); });
        connect(&fanOut, &FanOut::finished, this, [&](quint64 run) { finishedRuns.append(run); });

        // The first run's message is already queued when the second run replaces it.
        QVERIFY(fanOut.start({new ScriptedWorker(FanOut::workerName(0), {results({QStringLiteral("old")})})}).isOk());
        const quint64 first = fanOut.runId();
        // msleep blocks this thread without handling events, so the old message stays queued. With
        // qWait it would be delivered here, while the first run is still the current one.
        QThread::msleep(100);
        QVERIFY(fanOut.start({new ScriptedWorker(FanOut::workerName(0), {results({QStringLiteral("new")})}, 20)}).isOk());
        const quint64 second = fanOut.runId();
        QVERIFY(second != first);

        // The whole list is compared, so a finished signal carrying the first run's id would fail
        // this as well.
        QTRY_COMPARE(finishedRuns, QList<quint64>{second});
        QCOMPARE(resultRuns, QList<quint64>{second});
    }

    void handlesKindTwoOnlyWhereTheRunTakesIt_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("command run") << false;
        QTest::newRow("upgrade run") << true;
    }
    void handlesKindTwoOnlyWhereTheRunTakesIt()
    {
        QFETCH(bool, accepts);
        FanOut fanOut;
        // Set before start(), so the choice is in place before a worker can send its first
        // message.
        fanOut.setAcceptsKind2(accepts);
        QSignalSpy kind2Spy(&fanOut, &FanOut::kind2Received);
        QSignalSpy resultSpy(&fanOut, &FanOut::resultsReceived);
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        // A Port message, a message of the unlisted kind 7 and a result. The result comes last to
        // show that a message the run does not take neither ends the run nor holds up what follows
        // it.
        const QList<WorkerMessage> script{{WorkerMessage::Port, QStringLiteral("{\"ip\":\"127.0.0.1\"}")},
                                          {7, QStringLiteral("odd")},
                                          results({QStringLiteral("r")})};
        QVERIFY(fanOut.start({new ScriptedWorker(FanOut::workerName(0), script),
                              new ScriptedWorker(FanOut::workerName(1), {})})
                    .isOk());

        QTRY_COMPARE(finishedSpy.count(), 1);
        QCOMPARE(kind2Spy.count(), accepts ? 1 : 0);
        QCOMPARE(resultSpy.count(), 1);
    }

    void workerThatCannotStartLeavesNothingRunning()
    {
        FanOut fanOut;
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        auto *good = new ScriptedWorker(FanOut::workerName(0), {results({QStringLiteral("x")})}, 60000);
        auto *bad = new ScriptedWorker(FanOut::workerName(1), {});
        const OneKeptThread kept; // the first worker takes it; the second needs a thread of its own
        QPointer<IsolateWorker> watchGood(good);
        // The failed start logs a critical message from Qt. Announcing it beforehand keeps it out
        // of the log, and the test fails if the message never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^QThread::start")));

        const auto started = fanOut.start({good, bad, new ScriptedWorker(FanOut::workerName(2), {})});

        QVERIFY(!started.isOk());
        // Names count from one, so the worker at index 1 that could not start is Isolate-2.
        QVERIFY(started.error().contains(QStringLiteral("Isolate-2")));
        QVERIFY(!fanOut.isRunning());
        QVERIFY(FanOut::endAllWorkers(5000));
        QTRY_VERIFY(watchGood.isNull()); // the started one ended and was released
        QCOMPARE(finishedSpy.count(), 0);
    }

    // Started from the starter thread: every worker's results arrive, each worker's in the
    // order it sent them, and the run finishes once, after the last of them.
    void backgroundStartKeepsEachWorkersOrder()
    {
        FanOut fanOut;
        fanOut.setStartsInBackground(true);
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        QSignalSpy failedSpy(&fanOut, &FanOut::startFailed);
        QHash<QString, QStringList> received;
        // Stays -1 if the finished handler never runs, which tells that case apart from a finish
        // with no results.
        qsizetype resultsAtFinish = -1;
        connect(&fanOut, &FanOut::resultsReceived, this, [&](quint64, const QVariant &payload) {
            // A text such as "Isolate-3:4" is split at the colon: the name selects the list and
            // the step "4" is appended to it, so each list shows one worker's order of arrival.
            const QString text = payload.toStringList().constFirst();
            received[text.section(QLatin1Char(':'), 0, 0)].append(text.section(QLatin1Char(':'), 1));
        });
        connect(&fanOut, &FanOut::finished, this, [&](quint64) {
            // Counted inside the handler, at the moment of finishing. A result delivered after the
            // finished signal would be missing from the expected 40 * 5 = 200.
            resultsAtFinish = 0;
            for (const QStringList &texts : std::as_const(received))
                resultsAtFinish += texts.size();
        });
        constexpr int kWorkers = 40;
        QList<IsolateWorker *> workers;
        QList<QPointer<IsolateWorker>> watched;
        for (int i = 0; i < kWorkers; ++i) {
            const QString name = FanOut::workerName(i);
            QList<WorkerMessage> script;
            for (int step = 0; step < 5; ++step)
                script.append(results({name + QLatin1Char(':') + QString::number(step)}));
            workers.append(new ScriptedWorker(name, script, 1));
            watched.append(workers.last());
        }

        const auto started = fanOut.start(workers);

        QVERIFY(started.isOk());
        QVERIFY(fanOut.isRunning());
        // All 40 workers count as running as soon as start() returns, whether or not the starter
        // thread has reached them.
        QCOMPARE(fanOut.runningWorkers(), kWorkers);
        QTRY_COMPARE(finishedSpy.count(), 1);
        QCOMPARE(resultsAtFinish, qsizetype(kWorkers * 5));
        QCOMPARE(received.size(), kWorkers);
        for (auto it = received.cbegin(); it != received.cend(); ++it)
            QCOMPARE(it.value(), (QStringList{"0", "1", "2", "3", "4"}));
        QCOMPARE(failedSpy.count(), 0);
        for (const QPointer<IsolateWorker> &worker : std::as_const(watched))
            QTRY_VERIFY(worker.isNull()); // every thread ended and was released
    }

    // The start fails on the starter thread: the run ends, the workers before it stop and
    // are released, the ones after it never run, and the failure names the worker.
    void backgroundWorkerThatCannotStartEndsTheRun()
    {
        FanOut fanOut;
        fanOut.setStartsInBackground(true);
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        QSignalSpy resultSpy(&fanOut, &FanOut::resultsReceived);
        QSignalSpy failedSpy(&fanOut, &FanOut::startFailed);
        auto *good = new ScriptedWorker(FanOut::workerName(0), {results({QStringLiteral("x")})}, 60000);
        auto *bad = new ScriptedWorker(FanOut::workerName(1), {});
        const OneKeptThread kept; // the first worker takes it; the second needs a thread of its own
        auto *after = new ScriptedWorker(FanOut::workerName(2), {results({QStringLiteral("never")})});
        const QList<QPointer<IsolateWorker>> watched{good, bad, after};
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^QThread::start")));

        const auto started = fanOut.start({good, bad, after});

        // A background start reports success before its threads exist. A thread that fails to
        // start is reported later through startFailed, with the run's id first and the error text
        // second.
        QVERIFY(started.isOk());
        QTRY_COMPARE(failedSpy.count(), 1);
        QCOMPARE(failedSpy.at(0).at(0).toULongLong(), started.value());
        QVERIFY(failedSpy.at(0).at(1).toString().contains(QStringLiteral("Isolate-2")));
        QVERIFY(!fanOut.isRunning());
        QVERIFY(FanOut::endAllWorkers(5000));
        for (const QPointer<IsolateWorker> &worker : watched)
            QTRY_VERIFY(worker.isNull());
        QTest::qWait(50);
        QCOMPARE(resultSpy.count(), 0);
        QCOMPARE(finishedSpy.count(), 0);
    }

    // Stopped, replaced or destroyed while its threads are still being started: nothing of
    // the run is handled later, no thread keeps running, and every worker is released.
    void backgroundRunEndedWhileStarting_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("stop") << "stop";
        QTest::newRow("a new run") << "restart";
        QTest::newRow("fan-out destroyed") << "destroy";
    }
    void backgroundRunEndedWhileStarting()
    {
        QFETCH(QString, end);
        // Held by pointer so that the "destroy" row can delete it in the middle of the run.
        auto fanOut = std::make_unique<FanOut>();
        fanOut->setStartsInBackground(true);
        // One counter for all three signals: after the run has been ended, none of them may
        // arrive.
        int handled = 0;
        connect(fanOut.get(), &FanOut::resultsReceived, this, [&] { ++handled; });
        connect(fanOut.get(), &FanOut::finished, this, [&] { ++handled; });
        connect(fanOut.get(), &FanOut::startFailed, this, [&] { ++handled; });
        QList<IsolateWorker *> workers;
        QList<QPointer<IsolateWorker>> watched;
        for (int i = 0; i < 100; ++i) {
            workers.append(new ScriptedWorker(FanOut::workerName(i), {results({QStringLiteral("late")})}, 60000));
            watched.append(workers.last());
        }
        QVERIFY(fanOut->start(workers).isOk());

        // The "restart" row starts an empty list: it replaces the old run but brings no workers,
        // so isRunning() must be false at the end there too.
        if (end == QLatin1String("stop"))
            fanOut->stop();
        else if (end == QLatin1String("restart"))
            QVERIFY(fanOut->start(QList<IsolateWorker *>{}).isOk());
        else
            fanOut.reset();

        QElapsedTimer clock;
        clock.start();
        // A static call, so it also waits for the workers when the fan-out itself has been
        // destroyed.
        QVERIFY(FanOut::endAllWorkers(5000));
        QVERIFY(clock.elapsed() < 5000);
        for (const QPointer<IsolateWorker> &worker : std::as_const(watched))
            QTRY_VERIFY(worker.isNull());
        QCOMPARE(handled, 0);
        if (fanOut)
            QVERIFY(!fanOut->isRunning());
    }

    // A worker's thread is kept for the next worker, which starts afresh on it: the stop
    // request of the one before does not reach it, and what that one released has gone.
    void keptThreadServesTheNextWorkerAfresh()
    {
        FanOut fanOut;
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        Probe first;
        Probe second;
        QPointer<IsolateWorker> firstWorker = new ProbeWorker(FanOut::workerName(0), &first, 60000);
        QVERIFY(fanOut.start({firstWorker.data()}).isOk());
        // The first worker must have begun before it is stopped; otherwise it would leave neither
        // a stop request nor a released object behind on the thread.
        QTRY_VERIFY(first.thread.load() != nullptr);
        fanOut.stop();
        QTRY_VERIFY(firstWorker.isNull());
        // The thread becomes free separately from the worker's deletion, so it is awaited too
        // before the next run asks for it.
        QTRY_COMPARE(WorkerThreads::freeThreads(), qsizetype(1));
        QVERIFY(first.released.isNull());

        // No new thread can be started from here on, so the second worker has to take the free
        // one. Without this the thread comparison below could fail by chance.
        const OneKeptThread onlyThatOne;
        QVERIFY(fanOut.start({new ProbeWorker(FanOut::workerName(0), &second, 0)}).isOk());

        // Only the second run may finish; the first was stopped and must not add a signal.
        QTRY_COMPARE(finishedSpy.count(), 1);
        QCOMPARE(second.thread.load(), first.thread.load());
        QVERIFY(!first.stoppedAtStart);
        QVERIFY(!second.stoppedAtStart);
    }

    void noShardStartsNothingAndReportsNothing()
    {
        FanOut fanOut;
        QSignalSpy finishedSpy(&fanOut, &FanOut::finished);
        // Starting with no shards succeeds, yet no finished signal follows, so a caller must not
        // wait for one after an empty start.
        QVERIFY(fanOut.start(QList<QList<QString>>{}, [](const QList<QString> &, const QString &name) {
                          return new ScriptedWorker(name, {});
                      })
                    .isOk());
        QVERIFY(!fanOut.isRunning());
        QTest::qWait(20);
        QCOMPARE(finishedSpy.count(), 0);
    }
};

// The guiless main sets up a QCoreApplication, which provides the event loop these tests need
// without requiring a display.
QTEST_GUILESS_MAIN(TestFanOut)
#include "TestFanOut.moc"
