/*
 * Feeds a table of segment texts to PcSettingController::validateSegment and compares the returned
 * message with the expected one; an empty message means the text is accepted. The function is
 * called without a controller object, so no services or view are set up here. To cover another
 * input, add a row: the test body has no cases of its own.
 */
#include <QTest>

#include "settings/PcSettingController.h"

// What the segment editor accepts, and the message it gives for what it refuses.
class TestSegmentRangeCheck : public QObject
{
    Q_OBJECT

private slots:
    void validateSegment_data();
    void validateSegment();
};

void TestSegmentRangeCheck::validateSegment_data()
{
    // QCOMPARE treats a null and an empty QString as equal, so the function may return either for
    // accepted text.
    const QString ok;
    const QString required = QStringLiteral(u"该字段为必填项");
    const QString malformed = QStringLiteral(u"网段不合法请检查格式");
    // A reversed range gets the same message as bad syntax.
    const QString reversed = malformed;
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("message");
    QTest::newRow("one address") << QStringLiteral("127.0.10.1") << ok;
    QTest::newRow("last-octet range") << QStringLiteral("127.0.10.1-20") << ok;
    QTest::newRow("two ranges") << QStringLiteral("127.0.1-3.7-9") << ok;
    QTest::newRow("third-octet range") << QStringLiteral("10.0.1-3.7") << ok;
    QTest::newRow("equal bounds") << QStringLiteral("10.0.0.5-5") << ok;
    QTest::newRow("leading zeros") << QStringLiteral("010.000.001.009") << ok;
    QTest::newRow("empty") << QString() << required;
    QTest::newRow("blanks only") << QStringLiteral("  ") << malformed;
    QTest::newRow("leading space") << QStringLiteral(" 10.0.0.1") << malformed;
    QTest::newRow("trailing newline") << QStringLiteral("10.0.0.1\n") << malformed;
    QTest::newRow("octet 256") << QStringLiteral("10.0.0.256") << malformed;
    QTest::newRow("three octets") << QStringLiteral("10.0.0") << malformed;
    QTest::newRow("reversed last octet") << QStringLiteral("10.0.0.20-1") << reversed;
    QTest::newRow("reversed third octet") << QStringLiteral("10.0.3-1.7") << reversed;
    // Here 1-3 is in order and only 9-7 is reversed, so each range must be checked on its own.
    QTest::newRow("reversed fourth of two") << QStringLiteral("10.0.1-3.9-7") << reversed;
    QTest::newRow("reversed third of two") << QStringLiteral("10.0.3-1.7-9") << reversed;
}

void TestSegmentRangeCheck::validateSegment()
{
    QFETCH(QString, segment);
    QFETCH(QString, message);
    QCOMPARE(PcSettingController::validateSegment(segment), message);
}

QTEST_APPLESS_MAIN(TestSegmentRangeCheck)
#include "TestSegmentRangeCheck.moc"
