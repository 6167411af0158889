#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

// The wall clock that planned times (the schedules' cron jobs) are read from. Tests hand in
// a clock of their own and move it instead of waiting.
class Clock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QDateTime now() const = 0;
    virtual QTimeZone timeZone() const = 0;

    // The system's wall clock and time zone, owned by the application object. It announces a
    // change within clockCheckMs (Timeouts) of the clock being set, the zone changing or the
    // machine resuming from sleep.
    static Clock &system();

signals:
    // The wall clock jumped: times planned on it must be looked at again.
    void changed();
};
