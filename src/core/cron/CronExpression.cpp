#include "core/cron/CronExpression.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Long enough for any day-of-month and weekday combination that can match at all
// (29 February falls on every weekday within 28 years, but a leap day is never more than
// eight years away).
constexpr int searchDays = 3660;

struct FieldRange
{
    const char *name;
    int low;
    int high;
};

// Sets the values of one field in `bits` (indexed by value); an error text when the field
// cannot be read. `any` tells whether the field was a bare "*".
template<std::size_t N>
std::optional<QString> readField(const QString &field, const FieldRange &range, std::bitset<N> &bits, bool &any)
{
    const auto number = [&range](const QString &text) -> std::optional<int> {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || !text.front().isDigit() || value < range.low || value > range.high)
            return std::nullopt;
        return value;
    };
    any = field == QStringLiteral("*");
    const QStringList items = field.split(QLatin1Char(','));
    for (const QString &item : items) {
        if (item == QStringLiteral("*")) {
            for (int value = range.low; value <= range.high; ++value)
                bits.set(std::size_t(value));
        } else if (item.startsWith(QStringLiteral("*/"))) {
            bool ok = false;
            const int step = item.mid(2).toInt(&ok);
            if (!ok || step < 1 || !item.at(2).isDigit())
                return QStringLiteral("bad step \"%1\" in the %2 field").arg(item, QLatin1String(range.name));
            for (int value = range.low; value <= range.high; value += step)
                bits.set(std::size_t(value));
        } else if (const auto value = item.isEmpty() ? std::nullopt : number(item)) {
            bits.set(std::size_t(*value));
        } else {
            return QStringLiteral("bad value \"%1\" in the %2 field").arg(item, QLatin1String(range.name));
        }
    }
    return std::nullopt;
}

} // namespace

Result<CronExpression> CronExpression::parse(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (fields.size() != 5 && fields.size() != 6)
        return Result<CronExpression>::fail(
            QStringLiteral("a cron text has five or six fields, \"%1\" has %2").arg(text).arg(fields.size()));
    CronExpression expression;
    expression.m_text = text;
    const qsizetype first = fields.size() - 5;
    bool any = false;
    std::optional<QString> error;
    if (first == 1)
        error = readField(fields.at(0), {"second", 0, 59}, expression.m_seconds, any);
    else
        expression.m_seconds.set(0);
    std::bitset<8> weekdays;
    if (!error)
        error = readField(fields.at(first), {"minute", 0, 59}, expression.m_minutes, any);
    if (!error)
        error = readField(fields.at(first + 1), {"hour", 0, 23}, expression.m_hours, any);
    if (!error)
        error = readField(fields.at(first + 2), {"day-of-month", 1, 31}, expression.m_daysOfMonth,
                          expression.m_anyDayOfMonth);
    if (!error)
        error = readField(fields.at(first + 3), {"month", 1, 12}, expression.m_months, any);
    if (!error)
        error = readField(fields.at(first + 4), {"day-of-week", 0, 7}, weekdays, expression.m_anyDayOfWeek);
    if (error)
        return Result<CronExpression>::fail(*error);
    for (std::size_t day = 0; day < 7; ++day)
        expression.m_daysOfWeek.set(day, weekdays.test(day));
    if (weekdays.test(7))
        expression.m_daysOfWeek.set(0);
    return Result<CronExpression>::ok(std::move(expression));
}

bool CronExpression::dayMatches(const QDate &day) const
{
    if (!m_months.test(std::size_t(day.month())))
        return false;
    const bool dayOfMonth = m_daysOfMonth.test(std::size_t(day.day()));
    const bool dayOfWeek = m_daysOfWeek.test(std::size_t(day.dayOfWeek() % 7));
    if (m_anyDayOfMonth || m_anyDayOfWeek)
        return dayOfMonth && dayOfWeek;
    return dayOfMonth || dayOfWeek;
}

std::optional<QDateTime> CronExpression::nextAfter(const QDateTime &after, const QTimeZone &zone) const
{
    const QDateTime from = after.toTimeZone(zone);
    // On the first day, hours more than two before the start cannot follow it even across a
    // daylight-saving change.
    const int firstHour = from.time().hour() - 2;
    const auto exact = [&zone](const QDate &day, const QTime &time) -> std::optional<QDateTime> {
        const QDateTime candidate(day, time, zone);
        // A time inside a daylight-saving gap comes back moved, or invalid.
        if (!candidate.isValid() || candidate.date() != day || candidate.time() != time)
            return std::nullopt;
        // A time that a fall-back repeats comes back as its second occurrence; the first lies
        // the size of the change earlier.
        const int offsetBefore = zone.offsetFromUtc(candidate.addSecs(-3 * 60 * 60));
        const int offset = candidate.offsetFromUtc();
        if (offsetBefore > offset) {
            const QDateTime first = candidate.addSecs(offset - offsetBefore).toTimeZone(zone);
            if (first.date() == day && first.time() == time)
                return first;
        }
        return candidate;
    };
    QDate day = from.date();
    for (int n = 0; n < searchDays; ++n, day = day.addDays(1)) {
        if (!dayMatches(day))
            continue;
        const bool firstDay = n == 0;
        for (int hour = 0; hour < 24; ++hour) {
            if (!m_hours.test(std::size_t(hour)) || (firstDay && hour < firstHour))
                continue;
            for (int minute = 0; minute < 60; ++minute) {
                if (!m_minutes.test(std::size_t(minute)))
                    continue;
                if (firstDay) {
                    // Skips a whole minute whose last second is not later than the start.
                    const auto end = exact(day, QTime(hour, minute, 59, 999));
                    if (end && *end <= after)
                        continue;
                }
                for (int second = 0; second < 60; ++second) {
                    if (!m_seconds.test(std::size_t(second)))
                        continue;
                    const auto candidate = exact(day, QTime(hour, minute, second));
                    if (candidate && *candidate > after)
                        return candidate;
                }
            }
        }
    }
    return std::nullopt;
}
