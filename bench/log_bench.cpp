// Logs 100 000 lines from 8 threads and prints how fast callers got through and the longest
// single call. Runs in a temporary folder so the lines land in a throw-away app.log.

#include "core/log/Logger.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kLines = 100'000;

using Clock = std::chrono::steady_clock;

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "log_bench: no temporary folder\n");
        return 1;
    }

    // One slot a thread, sized before any thread starts: no thread writes another's slot and the
    // vector never moves, so no lock is needed.
    std::vector<Clock::duration> worst(kThreads, Clock::duration::zero());
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the vector
        // by reference, which holds because the threads are joined before it goes.
        threads.emplace_back([t, &worst] {
            // Spreads a remainder over the first threads. Here 100 000 / 8 is 12 500 with nothing
            // left over.
            const int lines = kLines / kThreads + (t < kLines % kThreads ? 1 : 0);
            for (int i = 0; i < lines; ++i) {
                // Built before the call's clock is read, so it counts towards the total time but
                // not towards the longest call.
                const QString message = QStringLiteral("bench thread %1 line %2").arg(t).arg(i);
                const auto before = Clock::now();
                logger.i(message);
                worst[std::size_t(t)] = std::max(worst[std::size_t(t)], Clock::now() - before);
            }
        });
    }
    // The slots may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread &thread : threads)
        thread.join();
    const auto elapsed = Clock::now() - start;

    const double seconds = std::chrono::duration<double>(elapsed).count();
    const auto worstCall = *std::max_element(worst.begin(), worst.end());
    std::printf("lines_per_s=%lld worst_call_us=%lld\n", static_cast<long long>(kLines / seconds),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(worstCall).count()));
    std::fflush(stdout);
    return 0;
}
