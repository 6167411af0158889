/*
 * Writes doubles as plain decimal text and reads decimal and whole numbers back. The writers
 * format into a fixed stack buffer with std::to_chars and fall back to QString::number if that
 * reports an error; the readers turn a failed conversion into an empty optional.
 */
#include "miner/parse/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

QString NumberText::shortest(double value)
{
    // This also catches -0.0, which equals 0.0 and would otherwise be written with a minus sign.
    if (value == 0.0)
        return QStringLiteral("0");
    // The largest double has 309 digits in fixed form and 5e-324 takes 326 characters, so 400 hold
    // either.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString NumberText::twoDecimals(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    // Below 0.001 the value rounds to zero whatever its further digits are.
    if (magnitude < 0.001)
        return negative ? QStringLiteral("-0.00") : QStringLiteral("0.00");

    // With 64 fraction digits the fixed form is the exact value for every double at or above
    // 0.001, so the third digit decides the rounding without any binary error.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, 64);
    if (result.ec != std::errc())
        return QString::number(value, 'f', 2);
    std::string digits(buffer.data(), result.ptr);
    const auto point = digits.find('.');
    // For 33.125 the point is at index 2 and the deciding digit at 5: it is '5', so the text is
    // cut to "33.12" and its last digit raised.
    const bool roundUp = digits[point + 3] >= '5';
    digits.resize(point + 3);
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '.')
                continue;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        // The carry ran past the first digit: 9.996 is cut to "9.99", turns into "0.00" and
        // becomes "10.00" here.
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    if (negative)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

std::optional<double> NumberText::readDecimal(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> NumberText::readWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
