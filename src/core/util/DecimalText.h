#pragma once

#include <QString>

#include <optional>

// Decimal texts of numbers as the preferences, the reply parsers and the table cells use them.
class DecimalText
{
public:
    // Shortest text that reads back to the same value, never with an exponent, and always
    // with a fraction: 5 gives "5.0", 0.1 "0.1", 1e21 "1000000000000000000000.0", -0.0
    // "-0.0". A value that is not finite gives the empty text.
    static QString withFraction(double value);

    // Shortest text that reads back to the same value, never with an exponent, with no
    // fraction for a whole value: 5 gives "5", 5.5 "5.5", -0.0 "0".
    static QString shortest(double value);

    // Exactly two decimals, rounded half away from zero on the exact value of the double
    // (33.125 gives "33.13", 1.005, stored just below, "1.00"); a negative value keeps its
    // sign also when it rounds to zero. A value that is not finite gives the empty text.
    static QString twoDecimals(double value);

    // A finite number written in decimal, blanks around it allowed; "nan", "inf" and
    // anything else give nothing.
    static std::optional<double> read(const QString &text);

    // A whole number in decimal digits with an optional sign.
    static std::optional<qint64> readWhole(const QString &text);
};
