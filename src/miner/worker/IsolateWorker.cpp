/*
 * Carries one worker from its start on a pooled thread to its last message, and gives derived
 * workers their pauses and their windowed device loop. `start` hands `run` to a thread, `run`
 * wraps `work`, and `wait` watches a phase that changes under a mutex. The stop flag is separate
 * from the phase: it asks for an end, while only the task itself marks the work as finished.
 */
#include "IsolateWorker.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/StopRequest.h"
#include "miner/worker/WorkerThreads.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

struct IsolateWorker::State
{
    enum class Phase { NotStarted, Running, Finished };

    std::atomic_bool stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    Phase phase = Phase::NotStarted;
};

IsolateWorker::IsolateWorker(QString name)
    : m_name(std::move(name))
    , m_stormGuardMinMs(Timeouts::current().stormGuardMinMs)
    , m_stormGuardMaxMs(Timeouts::current().stormGuardMaxMs)
    , m_state(std::make_shared<State>())
{
}

bool IsolateWorker::start()
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->phase != State::Phase::NotStarted)
            return false;
        // Set before the thread is requested, so a `wait` right after `start` cannot mistake the
        // worker for one not yet started. The lock is released first because the task needs the
        // same mutex to report its end.
        m_state->phase = State::Phase::Running;
    }
    // The task holds its own reference to the state, as the mutex must outlive the worker object
    // until the lock below is released.
    const bool started = WorkerThreads::run([this, state = m_state] {
        run();
        const std::lock_guard lock(state->mutex);
        state->phase = State::Phase::Finished;
        state->ended.notify_all();
        // From here on the spawner may delete the worker object.
    });
    if (!started) {
        const std::lock_guard lock(m_state->mutex);
        // Back to the initial phase, so `wait` returns at once instead of waiting for a task that
        // will not run.
        m_state->phase = State::Phase::NotStarted;
    }
    return started;
}

void IsolateWorker::requestInterruption()
{
    m_state->stop.store(true);
}

bool IsolateWorker::wait(QDeadlineTimer deadline) const
{
    std::unique_lock lock(m_state->mutex);
    const auto notRunning = [this] { return m_state->phase != State::Phase::Running; };
    if (deadline.isForever()) {
        m_state->ended.wait(lock, notRunning);
        return true;
    }
    // The result is the predicate's value at the end, so it is false only when the work is still
    // running at the deadline.
    return m_state->ended.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), notRunning);
}

void IsolateWorker::send(int kind, const QVariant &payload)
{
    emit message(WorkerMessage{kind, payload});
}

bool IsolateWorker::stopRequested() const
{
    return m_state->stop.load();
}

bool IsolateWorker::pause(int ms) const
{
    // On the worker's thread, where its stop request is the thread's (run).
    return StopRequest::sleep(ms);
}

bool IsolateWorker::stormGuard(qsizetype devices, bool reboots, const QString &logPrefix) const
{
    if (devices <= 10 || !reboots)
        return true;
    const int seconds = QRandomGenerator::global()->bounded(10, 31);
    logger.i(logPrefix + QStringLiteral(u"该线程设备数量超过10台(") + QString::number(devices)
             + QStringLiteral(u"台)且包含重启指令, 线程开始前延时") + QString::number(seconds) + QStringLiteral(u"秒"));
    // 10 to 30 seconds in production; the same share of the span when shortened.
    const int span = std::max(m_stormGuardMaxMs - m_stormGuardMinMs, 0);
    // Maps the drawn 10 to 30 onto the configured span. With limits of 100 and 300 ms, a draw of
    // 25 gives 100 + 15 * 200 / 20 = 250 ms, although the log line still says 25 seconds.
    return pause(m_stormGuardMinMs + (seconds - 10) * span / 20);
}

// With 250 devices and no time limit the windows hold 100, 100 and 50 devices. With 200 the last
// check finds the window empty and sends nothing more.
void IsolateWorker::walkInWindows(qsizetype count, const std::function<bool(qsizetype index)> &device,
                                  const std::function<void()> &sendWindow, std::optional<int> maxWaitMs) const
{
    int inWindow = 0;
    QElapsedTimer windowAge;
    for (qsizetype i = 0; i < count; ++i) {
        if (stopRequested())
            return;
        if (inWindow == 0)
            windowAge.start();
        if (!device(i))
            return;
        ++inWindow;
        // The age is looked at only after a device has ended, so one slow device can hold its
        // window beyond `maxWaitMs`.
        if (inWindow == windowSize || (maxWaitMs && windowAge.elapsed() >= *maxWaitMs)) {
            sendWindow();
            inWindow = 0;
        }
    }
    if (inWindow > 0)
        sendWindow();
}

void IsolateWorker::run()
{
    // The TCP and HTTP clients' waits answer to this worker's stop request.
    const StopRequest::Scope stop(m_state->stop);
    // Nothing may leave the thread as an exception; the spawner still gets the last message.
    try {
        work();
    } catch (const std::exception &error) {
        logger.i(m_name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    } catch (...) {
        logger.i(m_name + QStringLiteral(": unknown error"));
    }
    // Sent after the try block, so it goes out even when `work` threw; the spawner's count of
    // running workers depends on it. It precedes `finished`, which sets off the deletion of this
    // object.
    send(WorkerMessage::Finished, m_name);
    emit finished();
}
