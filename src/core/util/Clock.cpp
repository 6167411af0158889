#include "core/util/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "core/util/Timeouts.h"

namespace {

// Wall-clock and monotonic time drift apart only when the clock is set or the machine
// sleeps (the monotonic clock stands still during a suspend); a coarse check finds both
// without any wake-up per planned time.
class SystemClock : public Clock
{
public:
    explicit SystemClock(QObject *parent)
        : Clock(parent)
    {
        m_timer.setTimerType(Qt::VeryCoarseTimer);
        m_timer.setInterval(Timeouts::current().clockCheckMs);
        connect(&m_timer, &QTimer::timeout, this, &SystemClock::check);
        mark();
        m_timer.start();
    }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }

private:
    static constexpr qint64 driftToleranceMs = 2000;

    void mark()
    {
        m_monotonic.start();
        m_wallAtMark = QDateTime::currentMSecsSinceEpoch();
        m_zoneAtMark = QTimeZone::systemTimeZoneId();
    }

    void check()
    {
        const qint64 drift = QDateTime::currentMSecsSinceEpoch() - m_wallAtMark - m_monotonic.elapsed();
        const bool jumped = drift > driftToleranceMs || drift < -driftToleranceMs;
        const bool zoneChanged = QTimeZone::systemTimeZoneId() != m_zoneAtMark;
        mark();
        if (jumped || zoneChanged)
            emit changed();
    }

    QTimer m_timer;
    QElapsedTimer m_monotonic;
    qint64 m_wallAtMark = 0;
    QByteArray m_zoneAtMark;
};

} // namespace

Clock &Clock::system()
{
    static QPointer<Clock> clock;
    if (!clock)
        clock = new SystemClock(QCoreApplication::instance());
    return *clock;
}
