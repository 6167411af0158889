/*
 * Cleans address lists, fills command templates, checks IP segments and formats temperatures and
 * times. The functions are independent and keep no state between calls beyond constants built
 * once, such as the compiled segment pattern. Both temperature directions go through one shared
 * routine that takes the formula. What a failure returns depends on the function: an empty value,
 * the unfilled command or the segment error key.
 */
#include "HiUtils.h"

#include "core/util/DecimalText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <utility>

namespace {

// Ranges of the shared pattern of ECMAScript dates: 100 000 000 days either side of the epoch.
constexpr qint64 kDateLimitMs = 8'640'000'000'000'000;

const QRegularExpression &segmentPattern()
{
    // 0 to 255, one to three digits, leading zeros allowed; [0-9] keeps out other scripts' digits.
    static const QString n = QStringLiteral("(?:[01]?[0-9]{1,2}|2[0-4][0-9]|25[0-5])");
    static const QString d = QStringLiteral("\\.");
    static const QString r = QStringLiteral("-");
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:%1|%2|%3|%4)")
            .arg(n + d + n + d + n + d + n,
                 n + d + n + d + n + d + n + r + n,
                 n + d + n + d + n + r + n + d + n + r + n,
                 n + d + n + d + n + r + n + d + n)));
    return pattern;
}

} // namespace

const QString HiUtils::segmentErrorKey = QStringLiteral(u"网段不合法请检查格式");

void HiUtils::logFailure(const QString &prefix, const QString &error)
{
    logger.i(prefix + error);
}

QString HiUtils::convertTemperature(const QString &text, double (*formula)(double), const QString &logPrefix)
{
    try {
        // An empty text returns quietly, whereas a text that is no number is logged before the
        // same empty result.
        if (text.isEmpty())
            return {};
        const std::optional<double> value = DecimalText::read(text);
        if (!value) {
            logFailure(logPrefix, QStringLiteral("not a number: %1").arg(text));
            return {};
        }
        return DecimalText::twoDecimals(formula(*value));
    } catch (const std::exception &e) {
        logFailure(logPrefix, QString::fromLocal8Bit(e.what()));
        return {};
    }
}

QList<ScanIpModel> HiUtils::removeDuplicates(const QList<ScanIpModel> &records)
{
    try {
        QList<ScanIpModel> kept;
        kept.reserve(records.size());
        QSet<QString> seen;
        seen.reserve(records.size());
        for (const ScanIpModel &record : records) {
            // Records without an address are dropped, not treated as duplicates of each other.
            if (!record.ip)
                continue;
            const qsizetype before = seen.size();
            seen.insert(*record.ip);
            if (seen.size() != before)
                kept.append(record);
        }
        return kept;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral(u"[removeDuplicates]删除重复数据出现异常 - "), QString::fromLocal8Bit(e.what()));
        return {};
    }
}

QString HiUtils::buildSendMessage(const QString &command, const ScanIpModel &record)
{
    const QString prefix = QStringLiteral(u"[buildSendMessage]出现异常 - ");
    try {
        std::optional<QString> workIp = record.ip;
        if (workIp)
            workIp->replace(QLatin1Char('.'), QLatin1Char('x'));
        // Holds pointers to the fields, so nothing is copied and an absent field can be told from
        // an empty one, which is filled in as empty text.
        const std::array<std::pair<QString, const std::optional<QString> *>, 4> steps{{
            {QStringLiteral("[%work_ip%]"), &workIp},
            {QStringLiteral("[%ip%]"), &record.targetIp},
            {QStringLiteral("[%mask%]"), &record.mask},
            {QStringLiteral("[%gateway%]"), &record.gateway},
        }};
        QString text = command;
        for (const auto &[placeholder, field] : steps) {
            // A missing field matters only if the command uses its placeholder.
            if (text.isEmpty() || !text.contains(placeholder))
                continue;
            if (!*field) {
                logFailure(prefix, QStringLiteral("no value for %1").arg(placeholder));
                // Returns the original command, not `text`, which may already have some
                // placeholders filled.
                return command;
            }
            text.replace(placeholder, **field);
        }
        return text;
    } catch (const std::exception &e) {
        logFailure(prefix, QString::fromLocal8Bit(e.what()));
        return command;
    }
}

std::optional<QString> HiUtils::validatorSegment(const QString &segment)
{
    try {
        // The pattern is anchored at both ends, so stray spaces or trailing characters make a
        // segment invalid.
        if (segmentPattern().match(segment).hasMatch())
            return std::nullopt;
        return segmentErrorKey;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral(u"[validatorSegment]校验网段合法性 出现异常 - "), QString::fromLocal8Bit(e.what()));
        // An exception counts as invalid, so a segment that could not be checked is not let
        // through.
        return segmentErrorKey;
    }
}

QString HiUtils::celsiusToFahrenheit(const QString &celsius)
{
    // The parameter is a double, so the division keeps its fraction: 25 gives 225 / 5 + 32 = 77.
    return convertTemperature(celsius, [](double c) { return c * 9 / 5 + 32; },
                              QStringLiteral(u"[celsiusToFahrenheit]摄氏度转换华氏度 出现异常 - "));
}

QString HiUtils::fahrenheitToCelsius(const QString &fahrenheit)
{
    // The inverse: 77 gives 45 * 5 / 9 = 25.
    return convertTemperature(fahrenheit, [](double f) { return (f - 32) * 5 / 9; },
                              QStringLiteral(u"[fahrenheitToCelsius]华氏度转换摄氏度 出现异常 - "));
}

QString HiUtils::formatTimestamp(qint64 millisecondsSinceEpoch)
{
    const QString prefix = QStringLiteral(u"[formatTimestamp]出现异常 - ");
    try {
        // A value outside the limits becomes an invalid date, so it shares the log line and empty
        // result below with values Qt itself cannot represent. Both limits themselves are
        // accepted.
        const QDateTime time = millisecondsSinceEpoch < -kDateLimitMs || millisecondsSinceEpoch > kDateLimitMs
            ? QDateTime()
            : QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch);
        if (!time.isValid()) {
            logFailure(prefix, QStringLiteral("not a representable date: %1").arg(millisecondsSinceEpoch));
            return {};
        }
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } catch (const std::exception &e) {
        logFailure(prefix, QString::fromLocal8Bit(e.what()));
        return {};
    }
}
