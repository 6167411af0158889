/*
 * Data-driven tests of reading IPv4 text: each row hands one string to Ipv4Address::parse or
 * Ipv4Address::isNetmask and compares the answer with the row's expected value. No test needs an
 * application object or an event loop, so the appless main is enough.
 */
#include "miner/net/Ipv4Address.h"

#include <QTest>

class TestIpv4Address : public QObject
{
    Q_OBJECT

private slots:
    void readsDecimalOctetsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("plain") << "192.168.3.17" << "192.168.3.17";
        // Read as octal, 010 would be 8; the row expects 10, printed back without the zeros.
        QTest::newRow("leading zeros are decimal, not octal") << "127.001.000.010" << "127.1.0.10";
        QTest::newRow("edges") << "0.0.0.0" << "0.0.0.0";
        QTest::newRow("top") << "255.255.255.255" << "255.255.255.255";
        QTest::newRow("octet above 255") << "1.2.3.256" << "";
        QTest::newRow("three parts") << "1.2.3" << "";
        QTest::newRow("five parts") << "1.2.3.4.5" << "";
        QTest::newRow("empty part") << "1..3.4" << "";
        // The value 4 is in range, so the digit count alone must refuse this.
        QTest::newRow("four digits") << "1.2.3.0004" << "";
        QTest::newRow("host name") << "localhost" << "";
        QTest::newRow("hexadecimal") << "0x7f.0.0.1" << "";
        QTest::newRow("sign") << "+1.2.3.4" << "";
        QTest::newRow("surrounding space") << " 1.2.3.4" << "";
        QTest::newRow("trailing dot") << "1.2.3.4." << "";
        QTest::newRow("trailing text") << "1.2.3.4x" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("non-ASCII digit") << QStringLiteral(u"1.2.3.\u0664") << "";
    }

    void readsDecimalOctetsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto address = Ipv4Address::parse(text);
        // A refused text becomes a null QString, which compares equal to the table's empty string.
        QCOMPARE(address ? address->toString() : QString(), expected);
    }

    void netmask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("netmask");
        QTest::newRow("/24") << "255.255.255.0" << true;
        QTest::newRow("/20") << "255.255.240.0" << true;
        QTest::newRow("/32") << "255.255.255.255" << true;
        QTest::newRow("/0") << "0.0.0.0" << true;
        QTest::newRow("hole") << "255.0.255.0" << false;
        // The last two octets are 11111110 00000001, so a one follows the zeros.
        QTest::newRow("ones after zeros") << "255.255.254.1" << false;
        QTest::newRow("prefix length") << "24" << false;
        QTest::newRow("not an address") << "255.255.255.0\n" << false;
    }

    void netmask()
    {
        QFETCH(QString, text);
        // QTEST compares with the current row's "netmask" column, so no QFETCH is needed for it.
        QTEST(Ipv4Address::isNetmask(text), "netmask");
    }
};

QTEST_APPLESS_MAIN(TestIpv4Address)
#include "TestIpv4Address.moc"
