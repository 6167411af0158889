#include "ProcessMemory.h"

// Any header of the C library says whether it is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <QThreadPool>

#include <malloc.h>
#endif

namespace ProcessMemory {

#if defined(__GLIBC__)

namespace {
// Worker threads spend their time waiting on miners, so a few arenas shared by them cost
// little contention, where one arena a thread keeps each thread's high-water mark.
constexpr int kArenas = 4;
// A fixed threshold also stops glibc from raising it after each large free, which would
// move the next large reply buffer into an arena, where its pages stay.
constexpr int kMappedBlockBytes = 256 * 1024;
constexpr int kTrimBytes = 1024 * 1024;
} // namespace

void configure()
{
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
}

void giveBack()
{
    // Handing back a few hundred megabytes keeps the kernel busy for a tenth of a second or
    // more: not on the window's thread.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

#else

void configure() {}

void giveBack() {}

#endif

} // namespace ProcessMemory
