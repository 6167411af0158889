#pragma once

#include "core/util/Result.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <bitset>
#include <optional>

// A cron text: five fields (minute, hour, day of month, month, day of week) or six with the
// seconds first, separated by white space. A field is "*", "*/n", a number or a comma list of
// those; day of week 0 and 7 both mean Sunday. As in standard cron, when both day fields are
// restricted a day matches either of them.
class CronExpression
{
public:
    static Result<CronExpression> parse(const QString &text);

    // The first matching wall-clock time of `zone` strictly after `after`, or none within the
    // next ten years. A wall-clock time skipped by a daylight-saving change never matches; one
    // that a change repeats matches once, at its first occurrence.
    std::optional<QDateTime> nextAfter(const QDateTime &after, const QTimeZone &zone) const;

    const QString &text() const { return m_text; }

private:
    CronExpression() = default;
    bool dayMatches(const QDate &day) const;

    QString m_text;
    std::bitset<60> m_seconds;
    std::bitset<60> m_minutes;
    std::bitset<24> m_hours;
    std::bitset<32> m_daysOfMonth; // 1 to 31
    std::bitset<13> m_months;      // 1 to 12
    std::bitset<7> m_daysOfWeek;   // 0 Sunday to 6 Saturday
    bool m_anyDayOfMonth = true;
    bool m_anyDayOfWeek = true;
};
