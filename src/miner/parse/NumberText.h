#pragma once

#include <QString>

#include <optional>

// Number texts as the parsers write and read them.
class NumberText
{
public:
    // Shortest text that reads back to the same value: "5" for a whole value, "5.5" for a
    // fractional one, never an exponent.
    static QString shortest(double value);

    // Exactly two decimals, rounded half away from zero on the exact value of the double
    // ("33.125" gives "33.13"); a negative value keeps its sign.
    static QString twoDecimals(double value);

    // A finite decimal number; "nan", "inf" and anything that is not a number give nothing.
    static std::optional<double> readDecimal(const QString &text);

    // A whole number in decimal digits with an optional sign.
    static std::optional<qint64> readWhole(const QString &text);
};
