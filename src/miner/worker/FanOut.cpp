/*
 * Starts the workers of a run, turns their queued messages into signals and counts down their
 * finished messages until the run is over. The run's number is bound into each message connection,
 * and `handle` compares it with the current one, because a queued message can still arrive after
 * `disconnect`. Ending a run only asks its workers to stop. Each worker is deleted later, when its
 * own `finished` signal has arrived and its thread has left it. Until then it stays in a list
 * shared by all fan-outs, through which `endAllWorkers` can still find and wait for it.
 */
#include "FanOut.h"

#include "core/log/Logger.h"
#include "miner/worker/WorkerStarter.h"
#include "miner/worker/WorkerThreads.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

quint64 nextRunId()
{
    // Shared by all fan-outs, so no two runs have the same number. The first is 1, which keeps the
    // initial `m_runId` of 0 from matching a run.
    static quint64 last = 0;
    return ++last;
}

// Every worker that has not ended yet, of every fan-out. Touched on the spawners' thread
// only: workers are started there and deleted there once their work has ended.
QList<QPointer<IsolateWorker>> &liveWorkers()
{
    static QList<QPointer<IsolateWorker>> workers;
    return workers;
}

void forget(IsolateWorker *worker)
{
    liveWorkers().removeIf([worker](const QPointer<IsolateWorker> &p) { return p.isNull() || p == worker; });
}

// Deleted once its work has ended altogether: `finished` is sent while the worker's thread is
// still inside it.
void deleteWhenEnded(IsolateWorker *worker)
{
    // A deadline of zero only tests the state. If the thread is still inside the worker, the test
    // is repeated from the event loop a millisecond later, so the spawner's thread does not block
    // here.
    if (!worker->wait(QDeadlineTimer(0))) {
        QTimer::singleShot(1, worker, [worker] { deleteWhenEnded(worker); });
        return;
    }
    forget(worker);
    worker->deleteLater();
}

// The worker is released once its work has ended.
void releaseWhenFinished(IsolateWorker *worker)
{
    QObject::connect(worker, &IsolateWorker::finished, worker, [worker] { deleteWhenEnded(worker); });
}

QString cannotStart(const IsolateWorker *worker)
{
    return QStringLiteral("无法启动线程 ") + worker->name();
}

} // namespace

FanOut::FanOut(QObject *parent)
    : QObject(parent)
{
}

FanOut::~FanOut()
{
    stop();
}

QString FanOut::workerName(int index)
{
    return QStringLiteral("Isolate-") + QString::number(index + 1);
}

Result<quint64> FanOut::start(QList<IsolateWorker *> workers)
{
    stop();
    const quint64 runId = nextRunId();
    m_runId = runId;
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_running = 0;

    for (IsolateWorker *worker : std::as_const(workers)) {
        // `runId` is captured by value, so a message keeps the number of the run it was sent in
        // even after `m_runId` has moved on.
        connect(
            worker, &IsolateWorker::message, this,
            [this, runId](const WorkerMessage &message) { handle(runId, message); }, Qt::QueuedConnection);
    }
    if (m_startsInBackground) {
        startInBackground(runId, workers);
        return Result<quint64>::ok(runId);
    }

    for (qsizetype i = 0; i < workers.size(); ++i) {
        IsolateWorker *worker = workers.at(i);
        releaseWhenFinished(worker);
        if (!worker->start()) {
            const QString error = cannotStart(worker);
            logger.i(error);
            // Worker i has no thread and the later ones were not tried, so they are deleted
            // directly. Those before i are running and release themselves after `stop`. With five
            // workers and a failure at i = 2, workers 2 to 4 are deleted here and 0 and 1 are
            // asked to stop.
            for (qsizetype j = i; j < workers.size(); ++j)
                delete workers.at(j);
            stop();
            return Result<quint64>::fail(error);
        }
        liveWorkers().append(worker);
        m_workers.append(worker);
        ++m_running;
    }
    return Result<quint64>::ok(runId);
}

void FanOut::startInBackground(quint64 runId, const QList<IsolateWorker *> &workers)
{
    if (workers.isEmpty())
        return;
    for (IsolateWorker *worker : workers) {
        // Before it starts, so an end that comes at once is not missed.
        releaseWhenFinished(worker);
        liveWorkers().append(worker);
        m_workers.append(worker);
    }
    // The full count is set before any worker starts, since messages can be handled while others
    // are still starting. Counting up one by one could let an early finished message bring the
    // count to zero and end the run too soon.
    m_running = static_cast<int>(workers.size());
    m_cancelStart = std::make_shared<std::atomic_bool>(false);
    const QPointer<FanOut> guard(this);
    WorkerStarter::start(workers, m_cancelStart, [guard, runId, workers, cancel = m_cancelStart](WorkerStarter::Outcome outcome) {
        // `started` is both the number of workers started and the index of the first one that was
        // not. The error is built before the loop below deletes the worker it names.
        const QString error = outcome.failed ? cannotStart(workers.at(outcome.started)) : QString();
        for (qsizetype i = outcome.started; i < workers.size(); ++i) {
            forget(workers.at(i));
            delete workers.at(i);
        }
        if (!outcome.failed)
            return;
        logger.i(error);
        // The failure is reported only if the fan-out still exists and this run is still its
        // current, uncancelled one. The clean-up above happens in either case.
        if (guard && guard->m_runId == runId && guard->m_cancelStart == cancel && !cancel->load()) {
            guard->stop();
            emit guard->startFailed(runId, error);
        }
    });
}

void FanOut::stop()
{
    if (m_cancelStart)
        m_cancelStart->store(true);
    // `stop` leaves `m_runId` unchanged, so this zero is what makes `handle` drop messages of the
    // stopped run that are already queued.
    m_running = 0;
    endWorkers();
}

void FanOut::endWorkers()
{
    for (const QPointer<IsolateWorker> &worker : std::as_const(m_workers)) {
        if (worker.isNull())
            continue;
        disconnect(worker, &IsolateWorker::message, this, nullptr);
        worker->requestInterruption();
    }
    m_workers.clear();
}

void FanOut::handle(quint64 runId, const WorkerMessage &message)
{
    if (runId != m_runId || m_running == 0)
        return;
    switch (message.kind) {
    case WorkerMessage::Results:
        emit resultsReceived(runId, message.payload);
        return;
    case WorkerMessage::Finished:
        if (--m_running == 0) {
            // The list is emptied before the signal, so a slot that starts a new run from
            // `finished` does not have its workers ended here.
            endWorkers();
            emit finished(runId);
        }
        return;
    case WorkerMessage::Port:
        if (m_acceptsKind2) {
            emit kind2Received(runId, message.payload);
            return;
        }
        break;
    default:
        break;
    }
    logger.i(QStringLiteral(u"无效的消息类型: ") + message.toString());
}

bool FanOut::endAllWorkers(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // First no further thread may start.
    bool allEnded = WorkerStarter::cancelAll(deadline);
    const QList<QPointer<IsolateWorker>> workers = liveWorkers();
    for (const QPointer<IsolateWorker> &worker : workers) {
        if (!worker.isNull())
            worker->requestInterruption();
    }
    // All workers were asked to stop before the first wait, so they wind down side by side within
    // one shared deadline. Once it has passed, the remaining waits only check whether each worker
    // has ended.
    for (const QPointer<IsolateWorker> &worker : workers) {
        if (!worker.isNull() && !worker->wait(deadline))
            allEnded = false;
    }
    return WorkerThreads::endAll(deadline) && allEnded;
}
