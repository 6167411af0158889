/*
 * Answers stop requests from a per-thread flag pointer that Scope sets and restores, or from the
 * QThread when none is set.
 */
#include "StopRequest.h"

#include "core/util/Timeouts.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {

thread_local const std::atomic_bool *t_flag = nullptr;

} // namespace

namespace StopRequest {

bool requested()
{
    if (t_flag)
        return t_flag->load(std::memory_order_relaxed);
    return QThread::currentThread()->isInterruptionRequested();
}

bool sleep(int ms)
{
    const QDeadlineTimer deadline(std::max(ms, 0));
    const int slice = std::max(1, Timeouts::current().interruptSliceMs);
    while (!deadline.hasExpired()) {
        if (requested())
            return false;
        // With 250 ms and a slice of 100 this sleeps about 100, 100 and 50 ms, looking for a stop
        // request before each.
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, slice)));
    }
    return !requested();
}

Scope::Scope(const std::atomic_bool &flag)
    : m_previous(t_flag)
{
    t_flag = &flag;
}

Scope::~Scope()
{
    // Restoring the earlier pointer lets scopes nest.
    t_flag = m_previous;
}

} // namespace StopRequest
