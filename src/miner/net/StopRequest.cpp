#include "StopRequest.h"

#include <QThread>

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

Scope::Scope(const std::atomic_bool &flag)
    : m_previous(t_flag)
{
    t_flag = &flag;
}

Scope::~Scope()
{
    t_flag = m_previous;
}

} // namespace StopRequest
