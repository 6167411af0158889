#pragma once

#include "core/util/Clock.h"

// A wall clock that stands still until the test moves it; every move announces a jump, so
// what is planned on it is looked at again at once.
class FakeClock : public Clock
{
public:
    FakeClock(const QDateTime &start, const QTimeZone &zone)
        : m_now(start.toTimeZone(zone))
        , m_zone(zone)
    {
    }

    QDateTime now() const override { return m_now; }
    QTimeZone timeZone() const override { return m_zone; }

    void setNow(const QDateTime &time)
    {
        m_now = time.toTimeZone(m_zone);
        emit changed();
    }

private:
    QDateTime m_now;
    QTimeZone m_zone;
};
