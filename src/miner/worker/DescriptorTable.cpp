#include "DescriptorTable.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#endif

namespace DescriptorTable {

void reserve(int slots)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (slots < 2 || getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t highest = std::min<rlim_t>(rlim_t(slots), limit.rlim_cur) - 1;
    // Standard input may be closed when the desktop starts the program: duplicate a descriptor
    // of our own to the highest slot, which makes the kernel grow the table to hold it.
    const int own = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (own < 0)
        return;
    const int high = ::fcntl(own, F_DUPFD_CLOEXEC, int(highest));
    if (high >= 0)
        ::close(high);
    ::close(own);
#else
    Q_UNUSED(slots);
#endif
}

} // namespace DescriptorTable
