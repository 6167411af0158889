#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>
#include <functional>

// The threads the batch workers run on. A thread is started when no kept one is free, and kept
// once its task has ended, waiting for the next: starting and ending a thread costs about a
// millisecond of CPU here, as much as several requests of its worker, and a batch of 200
// workers would spend a large part of a second only starting them. Thread-safe.
namespace WorkerThreads {

using Task = std::function<void()>;

// Runs `task` on a free kept thread, or on a new one. False, and the task is dropped, when
// no thread was free and none could be started.
bool run(Task task);

// Starts threads until `count` are kept, free or busy, so a batch of that many workers finds
// them, unless `cancel` is set first. Blocks while it starts them: not on the UI thread
// (WorkerStarter::reserve). False when a thread could not be started.
bool reserve(int count, const std::atomic_bool &cancel);

// Ends the kept threads once their tasks are done and waits for them, at most until
// `deadline`; for the end of the program and of a test. True when every one has ended.
bool endAll(QDeadlineTimer deadline);

// How many kept threads are free, waiting for a task.
qsizetype freeThreads();

// The stack size of the threads started from now on, 0 for the system's default; a test
// sets one below the system minimum to make a thread start fail.
void setStackSize(unsigned bytes);

} // namespace WorkerThreads
