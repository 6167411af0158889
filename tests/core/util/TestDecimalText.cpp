/*
 * Checks how DecimalText turns doubles into text and text back into doubles. Each test slot has a
 * partner slot with the same name plus _data, which fills a table; Qt Test runs the test once for
 * each row, and QFETCH picks that row's cells by column name. The cases share no state, so a row
 * can be added or removed without touching the others.
 */
#include "core/util/DecimalText.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestDecimalText : public QObject
{
    Q_OBJECT

private slots:
    void withFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5") << 5.0 << "5.0";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("0.2") << 0.2 << "0.2";
        // 1e21 is a whole number that a double holds exactly, so all 22 digits before the point
        // are its true value and not rounding noise.
        QTest::newRow("1e21 without exponent") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("-0.0 keeps its sign") << -0.0 << "-0.0";
        // The sum is a double just above 0.3, and 17 significant digits are needed to tell the two
        // apart.
        QTest::newRow("shortest of 0.1+0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("small without exponent") << 1e-7 << "0.0000001";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "";
    }

    void withFraction()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        const QString text = DecimalText::withFraction(value);
        QCOMPARE(text, expected);
        if (std::isfinite(value))
            QCOMPARE(text.toDouble(), value);
    }

    void shortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("fraction") << 5.5 << "5.5";
        QTest::newRow("large whole, no exponent") << 1e21 << "1000000000000000000000";
        // Here the sign of a negative zero is dropped, while withFraction() keeps it.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -12.25 << "-12.25";
    }

    void shortest()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(DecimalText::shortest(value), expected);
    }

    void twoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // 33.125 is stored exactly, halfway between 33.12 and 33.13. Rounding halves to the even
        // digit would give 33.12, so this row fixes the rule as away from zero.
        QTest::newRow("exact half rounds up") << 33.125 << "33.13";
        QTest::newRow("exact half negative rounds away") << -33.125 << "-33.13";
        QTest::newRow("1.005 is stored below the half") << 1.005 << "1.00";
        QTest::newRow("0.125 exact half") << 0.125 << "0.13";
        QTest::newRow("carry through nines") << 99.995 << "100.00"; // stored just above the half
        QTest::newRow("whole") << 77.0 << "77.00";
        // The value rounds to zero, but the minus sign of the input stays in the text.
        QTest::newRow("tiny negative keeps sign") << -0.001 << "-0.00";
        QTest::newRow("repeating") << -17.77777777777778 << "-17.78";
        QTest::newRow("large") << 1e21 << "1000000000000000000000.00";
    }

    void twoDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(DecimalText::twoDecimals(value), expected);
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "25" << true << 25.0;
        QTest::newRow("fraction") << "-17.5" << true << -17.5;
        QTest::newRow("blanks around") << " 25 " << true << 25.0;
        // In the rows with valid = false the 0.0 only fills the column; read() compares the value
        // for valid rows alone.
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("group separator") << "1,000" << false << 0.0;
        QTest::newRow("infinity") << "-Infinity" << false << 0.0;
        // 1e400 is beyond the largest double, about 1.8e308, and has to give no value instead of
        // infinity.
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> read = DecimalText::read(text);
        // A failed QCOMPARE leaves the function, so the optional is not dereferenced below when a
        // valid text was refused.
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, value);
    }
};

QTEST_APPLESS_MAIN(TestDecimalText)
#include "TestDecimalText.moc"
