/*
 * Checks how an expression for one address or a range of addresses is expanded into a list of scan
 * targets. Text that fits no known shape gives a successful but empty result, so a caller cannot
 * rely on an error to notice it. One kind of reversed range does fail, and it has a test of its
 * own.
 */
#include <QtTest>

#include "miner/ip/ParseIpUtils.h"

class TestParseIpUtils : public QObject
{
    Q_OBJECT

private slots:
    void expandsEveryShape_data();
    void expandsEveryShape();
    void reversedThirdOctetRangeFails();
    void farmDefaultsToNone();
    void patternsMatchWholeText();
};

void TestParseIpUtils::expandsEveryShape_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("one address") << "10.10.1.7" << QStringList{"10.10.1.7"};
    // A single address is taken over as typed. In a range the last octet is counted as a number,
    // so there the zeros are lost, as the row for 007-009 shows.
    QTest::newRow("one address keeps leading zeros") << "10.0.0.010" << QStringList{"10.0.0.010"};
    QTest::newRow("fourth-octet range") << "10.10.1.1-3" << QStringList{"10.10.1.1", "10.10.1.2", "10.10.1.3"};
    QTest::newRow("fourth-octet range of one") << "10.10.1.5-5" << QStringList{"10.10.1.5"};
    QTest::newRow("fourth-octet range drops leading zeros")
        << "10.10.1.007-009" << QStringList{"10.10.1.7", "10.10.1.8", "10.10.1.9"};
    // Counting from 9 up to 3 yields nothing, and this is no error.
    QTest::newRow("fourth-octet range reversed") << "10.10.1.9-3" << QStringList{};
    QTest::newRow("two ranges, third octet outer")
        << "10.10.1-2.3-4" << QStringList{"10.10.1.3", "10.10.1.4", "10.10.2.3", "10.10.2.4"};
    // With a range in the fourth octet as well, a reversed third octet gives an empty list.
    // Without one it is an error, see reversedThirdOctetRangeFails().
    QTest::newRow("two ranges, third reversed") << "10.10.2-1.3-4" << QStringList{};
    QTest::newRow("two ranges, fourth reversed") << "10.10.1-2.4-3" << QStringList{};
    QTest::newRow("third-octet range") << "10.10.1-3.7" << QStringList{"10.10.1.7", "10.10.2.7", "10.10.3.7"};
    QTest::newRow("octet above 255") << "10.10.1.256" << QStringList{};
    QTest::newRow("mask") << "10.10.1.0/24" << QStringList{};
    QTest::newRow("wildcard") << "10.10.1.*" << QStringList{};
    QTest::newRow("leading space") << " 10.10.1.7" << QStringList{};
    QTest::newRow("final line break") << "10.10.1.7\n" << QStringList{};
    QTest::newRow("list") << "10.10.1.7,10.10.1.8" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestParseIpUtils::expandsEveryShape()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, addresses);

    const Result<QList<ScanIpModel>> result = ParseIpUtils::parseIpSegment(expression, QStringLiteral("farm-1"));
    // Holds for the rows with unusable text too: they succeed with no addresses.
    QVERIFY2(result.isOk(), qPrintable(result.error()));

    QStringList got;
    for (const ScanIpModel &model : result.value()) {
        got << model.ip.value_or(QString());
        // Each target keeps the whole expression it came from, not its own address.
        QCOMPARE(model.ipSegment, std::optional<QString>(expression));
        QCOMPARE(model.placeId, std::optional<QString>(QStringLiteral("farm-1")));
        QCOMPARE(model.port, std::optional<qint64>(4028));
        QVERIFY(!model.id && !model.targetIp && !model.mask && !model.gateway);
    }
    // The order counts as well: the third octet moves slowest.
    QCOMPARE(got, addresses);
}

void TestParseIpUtils::reversedThirdOctetRangeFails()
{
    const Result<QList<ScanIpModel>> result = ParseIpUtils::parseIpSegment(QStringLiteral("10.10.3-1.7"));
    QVERIFY(!result.isOk());
    QCOMPARE(result.error(), QStringLiteral("Invalid range: start (3) > end (1)"));
}

void TestParseIpUtils::farmDefaultsToNone()
{
    const Result<QList<ScanIpModel>> result = ParseIpUtils::parseIpSegment(QStringLiteral("127.9.1.1-2"));
    QVERIFY(result.isOk());
    QCOMPARE(result.value().size(), 2);
    // With no farm given, the place is the text "None", not an unset field.
    for (const ScanIpModel &model : result.value())
        QCOMPARE(model.placeId, std::optional<QString>(QStringLiteral("None")));
}

void TestParseIpUtils::patternsMatchWholeText()
{
    QVERIFY(ParseIpUtils::ipType1().match(QStringLiteral("10.10.1.7")).hasMatch());
    QVERIFY(!ParseIpUtils::ipType1().match(QStringLiteral("10.10.1.7-9")).hasMatch());
    QVERIFY(ParseIpUtils::ipType2().match(QStringLiteral("10.10.1.0-255")).hasMatch());
    QVERIFY(ParseIpUtils::ipType3().match(QStringLiteral("10.10.1-10.0-255")).hasMatch());
    QVERIFY(ParseIpUtils::ipType4().match(QStringLiteral("10.10.1-10.1")).hasMatch());
    // A plain "$" in a regular expression also matches before a final line break, so the pattern
    // needs a stricter end to refuse this.
    QVERIFY(!ParseIpUtils::ipType4().match(QStringLiteral("10.10.1-10.1\n")).hasMatch());
}

QTEST_GUILESS_MAIN(TestParseIpUtils)
#include "TestParseIpUtils.moc"
