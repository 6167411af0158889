#pragma once

// A run of a couple of hundred workers opens several descriptors a thread (the thread's wakeup
// descriptor, its sockets) within a few milliseconds. On Linux the process's descriptor table
// then doubles again and again, and each doubling in a process with more than one thread waits
// for a kernel grace period while every thread that opens a descriptor waits with it: the
// workers of a run start tens of milliseconds late. Growing the table once at start-up, while
// the process has a single thread, costs nothing later.
namespace DescriptorTable {

// Enough for the widest run with room to spare; the table stays within the open-file limit.
constexpr int reservedSlots = 4096;

// Grows the table to hold `slots` descriptors (at most the open-file limit) and leaves no
// descriptor open. Does nothing where there is no such table.
void reserve(int slots = reservedSlots);

} // namespace DescriptorTable
