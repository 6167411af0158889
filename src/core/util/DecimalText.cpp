#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <string>

QString DecimalText::withFraction(double value)
{
    if (!std::isfinite(value))
        return {};
    // Fixed notation without a precision is the shortest text that reads back exactly.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString DecimalText::shortest(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return {};
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

QString DecimalText::twoDecimals(double value)
{
    if (!std::isfinite(value))
        return {};
    const double magnitude = std::fabs(value);
    std::string digits;
    if (magnitude < 0.001) {
        // Rounds to zero whatever the further digits are.
        digits = "000";
    } else {
        // At or above 0.001 a double has at most 62 binary fraction digits, so 64 decimals are
        // its exact value: rounding that text cannot be fooled by a tie that the binary value
        // only nearly holds.
        char exact[400];
        const auto written = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::fixed, 64);
        const std::string text(exact, written.ptr);
        const std::size_t point = text.find('.');
        digits = text.substr(0, point) + text.substr(point + 1, 2);
        if (text[point + 3] >= '5') {
            std::size_t i = digits.size();
            while (i > 0) {
                --i;
                if (digits[i] != '9') {
                    ++digits[i];
                    break;
                }
                digits[i] = '0';
                if (i == 0)
                    digits.insert(digits.begin(), '1');
            }
        }
    }
    digits.insert(digits.size() - 2, 1, '.');
    if (std::signbit(value))
        digits.insert(digits.begin(), '-');
    return QString::fromStdString(digits);
}

std::optional<double> DecimalText::read(const QString &text)
{
    bool ok = false;
    // Always the C locale's form; no group separators.
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> DecimalText::readWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
