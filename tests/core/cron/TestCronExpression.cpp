/*
 * Checks how a cron text is parsed and how the next matching time is found, with the Berlin zone
 * passed to the search. The rows of nextMatch_data go through parse() and nextAfter(), and the
 * result is compared both as local text and as an instant. The rows of refused_data must fail to
 * parse and give a message. The last test takes a text that parses but names a date no year has.
 * Qt Test runs a data function before the test it is named after, and QFETCH finds the columns by
 * their names.
 */
#include <QTest>

#include "core/cron/CronExpression.h"

namespace {

// A fixed zone with daylight saving, so the rows about the two clock changes do not depend on the
// machine's setting.
const QTimeZone berlin("Europe/Berlin");

// The offset in the text fixes the instant; the conversion then changes only how it is shown.
// Without it the compared texts could differ for equal instants.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate).toTimeZone(berlin);
}

} // namespace

class TestCronExpression : public QObject
{
    Q_OBJECT

private slots:
    void nextMatch_data();
    void nextMatch();
    void refused_data();
    void refused();
    void neverMatching();
};

void TestCronExpression::nextMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");

    // Times with their offset, so the rows read the same in any zone of the machine.
    QTest::newRow("every minute") << "* * * * *" << "2026-12-16T10:15:30+01:00" << "2026-12-16T10:16:00+01:00";
    // The search is strictly later than the start: a start that itself matches gives the following
    // match.
    QTest::newRow("every minute, on the minute") << "* * * * *" << "2026-12-16T10:16:00+01:00"
                                                 << "2026-12-16T10:17:00+01:00";
    // A sixth field in front stands for seconds. The step counts from 0 within the minute, so it
    // matches seconds 0 and 45; the next row therefore waits 15 seconds, not 45.
    QTest::newRow("seconds */45 first") << "*/45 * * * * *" << "2026-12-16T10:15:30+01:00"
                                        << "2026-12-16T10:15:45+01:00";
    QTest::newRow("seconds */45 wraps") << "*/45 * * * * *" << "2026-12-16T10:15:45+01:00"
                                        << "2026-12-16T10:16:00+01:00";
    QTest::newRow("blanks and tabs") << " 0\t8  * * * " << "2026-12-16T09:00:00+01:00" << "2026-12-17T08:00:00+01:00";
    // 16 December 2026 is a Wednesday, so the first listed weekday reached is Friday the 18th.
    QTest::newRow("weekday list") << "5 22 * * 1,5" << "2026-12-16T12:00:00+01:00" << "2026-12-18T22:05:00+01:00";
    QTest::newRow("weekday list wraps to Monday") << "5 22 * * 1,5" << "2026-12-18T22:05:00+01:00"
                                                  << "2026-12-21T22:05:00+01:00";
    QTest::newRow("Sunday as 0") << "0 8 * * 0" << "2026-12-16T12:00:00+01:00" << "2026-12-20T08:00:00+01:00";
    QTest::newRow("Sunday as 7") << "0 8 * * 7" << "2026-12-16T12:00:00+01:00" << "2026-12-20T08:00:00+01:00";
    QTest::newRow("all seven days as a list") << "0 0 * * 1,2,3,4,5,6,7" << "2026-12-16T12:00:00+01:00"
                                              << "2026-12-17T00:00:00+01:00";
    // April ends on the 30th, so the search moves on to May instead of taking the last day of
    // April.
    QTest::newRow("31st skips short months") << "0 0 31 * *" << "2026-04-15T00:00:00+02:00"
                                             << "2026-05-31T00:00:00+02:00";
    QTest::newRow("year end") << "59 23 31 12 *" << "2026-12-31T23:59:00+01:00" << "2027-12-31T23:59:00+01:00";
    QTest::newRow("leap day") << "0 0 29 2 *" << "2026-03-01T00:00:00+01:00" << "2028-02-29T00:00:00+01:00";
    // The 21st is a Monday and comes before 1 January. If both fields had to match, the answer
    // would be 1 February 2027.
    QTest::newRow("both day fields: either matches") << "0 12 1 * 1" << "2026-12-16T12:00:00+01:00"
                                                     << "2026-12-21T12:00:00+01:00";
    QTest::newRow("hour step") << "0 */6 * * *" << "2026-12-16T13:00:00+01:00" << "2026-12-16T18:00:00+01:00";
    // 29 March 2026: 02:00 CET becomes 03:00 CEST; 25 October 2026: 03:00 CEST becomes 02:00 CET.
    QTest::newRow("time in the spring gap is skipped") << "30 2 * * *" << "2026-03-28T03:00:00+01:00"
                                                       << "2026-03-30T02:30:00+02:00";
    // Ten minutes after 01:50 the clock shows 03:00, because 02:00 to 02:59 do not exist that day.
    QTest::newRow("quarter hours across the gap") << "*/15 * * * *" << "2026-03-29T01:50:00+01:00"
                                                  << "2026-03-29T03:00:00+02:00";
    QTest::newRow("repeated time, first occurrence") << "30 2 * * *" << "2026-10-25T00:00:00+02:00"
                                                     << "2026-10-25T02:30:00+02:00";
    // The clock shows 02:30 again an hour later, at +01:00; that second one is passed over and the
    // next day is taken.
    QTest::newRow("repeated time fires once") << "30 2 * * *" << "2026-10-25T02:30:00+02:00"
                                              << "2026-10-26T02:30:00+01:00";
    QTest::newRow("last minute before the fall-back") << "59 2 * * *" << "2026-10-24T12:00:00+02:00"
                                                      << "2026-10-25T02:59:00+02:00";
}

void TestCronExpression::nextMatch()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    const Result<CronExpression> expression = CronExpression::parse(text);
    // A failed check leaves the test function, so value() below is reached only with a parsed
    // expression.
    QVERIFY2(expression, qPrintable(expression.error()));
    const std::optional<QDateTime> next = expression.value().nextAfter(at(after), berlin);
    QVERIFY(next.has_value());
    // The text shows a wrong zone or offset even when the instant is right; the milliseconds below
    // compare the instant itself.
    QCOMPARE(next->toString(Qt::ISODateWithMs), at(expected).toString(Qt::ISODateWithMs));
    QCOMPARE(next->toMSecsSinceEpoch(), at(expected).toMSecsSinceEpoch());
}

void TestCronExpression::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("four fields") << "* * * *";
    QTest::newRow("seven fields") << "* * * * * * *";
    QTest::newRow("minute 60") << "60 * * * *";
    // With six fields the first is the second, so this row meets the limit of another field than
    // the row before.
    QTest::newRow("second 60") << "60 * * * * *";
    QTest::newRow("hour 24") << "0 24 * * *";
    QTest::newRow("day of month 0") << "0 0 0 * *";
    QTest::newRow("month 13") << "0 0 * 13 *";
    QTest::newRow("weekday 8") << "0 0 * * 8";
    QTest::newRow("negative") << "-1 * * * *";
    // The value 1 would be in range; it is the sign that gets refused.
    QTest::newRow("plus sign") << "+1 * * * *";
    QTest::newRow("step 0") << "*/0 * * * *";
    QTest::newRow("empty step") << "*/ * * * *";
    QTest::newRow("letters") << "a * * * *";
    QTest::newRow("empty list item") << "1,,2 * * * *";
    QTest::newRow("range") << "1-5 * * * *";
}

void TestCronExpression::refused()
{
    QFETCH(QString, text);
    const Result<CronExpression> expression = CronExpression::parse(text);
    QVERIFY(!expression);
    QVERIFY(!expression.error().isEmpty());
}

void TestCronExpression::neverMatching()
{
    // Day 30 and month 2 are each in range, so parsing succeeds. The search must then end by
    // itself and return no value.
    const Result<CronExpression> expression = CronExpression::parse(QStringLiteral("0 0 30 2 *"));
    QVERIFY(expression);
    QVERIFY(!expression.value().nextAfter(at(QStringLiteral("2026-01-01T00:00:00+01:00")), berlin).has_value());
}

QTEST_APPLESS_MAIN(TestCronExpression)
#include "TestCronExpression.moc"
