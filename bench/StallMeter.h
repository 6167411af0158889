#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// How long the event loop of the calling thread (the window's, in the program) stood still
// while it was measured: the longest gap between two ticks of a 5 ms timer, beyond the tick.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(tickMs);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { mark(); });
    }

    void start()
    {
        m_longestGap = 0;
        m_ticker.start();
        m_sinceTick.start();
    }

    // Counts the time since the last tick as a gap; for a call that ran between two of them.
    void mark() { m_longestGap = std::max(m_longestGap, m_sinceTick.restart()); }

    // The longest stall so far in milliseconds; measuring goes on.
    double longestMs() const { return double(std::max<qint64>(m_longestGap - tickMs, 0)); }

    // Stops measuring; the longest stall in milliseconds.
    double stop()
    {
        m_ticker.stop();
        return longestMs();
    }

private:
    static constexpr int tickMs = 5;

    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGap = 0;
};
