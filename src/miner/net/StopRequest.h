#pragma once

#include <atomic>

// Whether the work on the calling thread has been asked to stop. A batch worker runs on a
// thread that is kept for the workers after it, so its stop request is a flag of its own,
// installed for as long as it runs (Scope); on any other thread it is the QThread's
// interruption request (QThread::requestInterruption()).
namespace StopRequest {

bool requested();

// Sleeps ms milliseconds in short slices (Timeouts::interruptSliceMs); false when a stop
// request ended the sleep.
bool sleep(int ms);

// Makes `flag` the calling thread's stop request until the scope ends.
class Scope
{
public:
    explicit Scope(const std::atomic_bool &flag);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const std::atomic_bool *const m_previous;
};

} // namespace StopRequest
