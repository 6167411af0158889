#include "core/cron/CronJob.h"

#include "core/log/Logger.h"
#include "core/util/Clock.h"

#include <algorithm>

namespace {

// QTimer takes an int; a match further away is reached through intermediate wake-ups.
constexpr qint64 longestArmMs = 24LL * 60 * 60 * 1000;

} // namespace

CronJob::CronJob(CronExpression expression, Task task, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_expression(std::move(expression))
    , m_task(std::move(task))
    , m_clock(&clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CronJob::onTimer);
    connect(&clock, &Clock::changed, this, &CronJob::onClockChanged);
    planAfter(clock.now());
}

void CronJob::close()
{
    m_closed = true;
    m_timer.stop();
    m_next.reset();
}

void CronJob::planAfter(const QDateTime &after)
{
    if (!m_clock)
        return;
    m_next = m_expression.nextAfter(after, m_clock->timeZone());
    armTimer(m_clock->now());
}

void CronJob::armTimer(const QDateTime &now)
{
    if (!m_next) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(std::clamp<qint64>(now.msecsTo(*m_next), 0, longestArmMs)));
}

void CronJob::onTimer()
{
    if (m_closed || !m_clock || !m_next)
        return;
    const QDateTime now = m_clock->now();
    // Early after an intermediate wake-up or a clock set back: wait for the rest.
    if (now < *m_next) {
        armTimer(now);
        return;
    }
    fire(now);
}

void CronJob::onClockChanged()
{
    if (m_closed || !m_clock)
        return;
    const QDateTime now = m_clock->now();
    if (m_next && *m_next <= now) {
        fire(now);
        return;
    }
    // Set back: a match before the planned one may now come first.
    planAfter(now);
}

void CronJob::fire(const QDateTime &now)
{
    const QDateTime due = *m_next;
    if (due.msecsTo(now) > missedGraceMs) {
        logger.i(QStringLiteral("cron job \"%1\": the run due at %2 was missed")
                     .arg(m_expression.text(), due.toString(Qt::ISODate)));
    } else if (m_running.isValid() && !m_running.isFinished()) {
        logger.i(QStringLiteral("cron job \"%1\": the previous run is still under way, the run due at %2 is skipped")
                     .arg(m_expression.text(), due.toString(Qt::ISODate)));
    } else {
        m_running = m_task();
    }
    // The task may have closed the job.
    if (!m_closed)
        planAfter(std::max(now, due));
}
