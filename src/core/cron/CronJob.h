#pragma once

#include "core/cron/CronExpression.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;

// Runs a task at every match of a cron text, on the thread that made it. One single-shot
// timer is armed for the next match and armed again when the clock announces a jump. A match
// that comes while the task's previous run is still under way is skipped, so runs never
// overlap; a match missed by more than missedGraceMs (the machine slept, the clock was set
// forward) is skipped too.
class CronJob : public QObject
{
    Q_OBJECT

public:
    // A run; it has ended when the future has finished.
    using Task = std::function<QFuture<void>()>;

    static constexpr qint64 missedGraceMs = 60000;

    CronJob(CronExpression expression, Task task, Clock &clock, QObject *parent = nullptr);

    // The job never fires again; a run under way goes on.
    void close();
    bool isClosed() const { return m_closed; }
    // The match the timer is armed for; none once closed or when nothing matches any more.
    const std::optional<QDateTime> &nextRun() const { return m_next; }
    const CronExpression &expression() const { return m_expression; }

private:
    void planAfter(const QDateTime &after);
    void armTimer(const QDateTime &now);
    void onTimer();
    void onClockChanged();
    void fire(const QDateTime &now);

    CronExpression m_expression;
    Task m_task;
    QPointer<Clock> m_clock;
    QTimer m_timer;
    std::optional<QDateTime> m_next;
    QFuture<void> m_running;
    bool m_closed = false;
};
