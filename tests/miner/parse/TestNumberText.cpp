/*
 * Checks how NumberText turns numbers into text and reads them back: the shortest form, the form
 * with two decimals, and the strict reading of a decimal. Each test slot runs once for each row of
 * the _data slot that shares its name, and fetches the row's columns by name.
 */
#include <QTest>

#include "miner/parse/NumberText.h"

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void shortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("fraction") << 5.5 << "5.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("large whole, no exponent") << 1e21 << "1000000000000000000000";
        // The sign of a negative zero is dropped here, while twoDecimals keeps it: there -0.001
        // gives -0.00.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -12.25 << "-12.25";
    }
    void shortest()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText::shortest(value), text);
    }

    void twoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // 33.125 is an exact binary fraction, so this is a true half and goes up to 33.13. The
        // double nearest to 1.005 lies just below it, so that row gives 1.00.
        QTest::newRow("exact half rounds away from zero") << 33.125 << "33.13";
        QTest::newRow("negative half") << -33.125 << "-33.13";
        QTest::newRow("binary value below the half") << 1.005 << "1.00";
        QTest::newRow("carry through the integer part") << 999.995 << "1000.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative rounding to zero keeps its sign") << -0.001 << "-0.00";
        QTest::newRow("hash rate") << 131.97622 << "131.98";
        QTest::newRow("whole") << 95.0 << "95.00";
        QTest::newRow("large") << 1e15 << "1000000000000000.00";
    }
    void twoDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText::twoDecimals(value), text);
    }

    void readDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "29.44" << true << 29.44;
        QTest::newRow("whole") << "85" << true << 85.0;
        QTest::newRow("negative") << "-4.5" << true << -4.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("null text") << "null" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "-Infinity" << false << 0.0;
        // 1e400 is beyond the largest double, about 1.8e308, and has to count as unreadable, not
        // as infinity.
        QTest::newRow("overflow") << "1e400" << false << 0.0;
    }
    void readDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto number = NumberText::readDecimal(text);
        QCOMPARE(number.has_value(), valid);
        // The value column of an invalid row is a filler and is not compared, since there is no
        // number to dereference.
        if (valid)
            QCOMPARE(*number, value);
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "TestNumberText.moc"
