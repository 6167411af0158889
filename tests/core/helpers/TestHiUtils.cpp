/*
 * Checks the HiUtils helpers that split lists, drop repeated addresses, fill in command templates,
 * validate segments, convert temperatures and format timestamps. All tests but one are
 * table-driven, a _data method supplying the rows its test fetches. Helpers that report failures
 * through the log are called inside expectLogged(), which counts a given line in app.log before
 * and after the call, so a row states both the result and how many failure lines it costs. app.log
 * keeps growing through the run, so only the difference counts. The time zone is fixed to UTC
 * before the first test, which the timestamp rows need.
 */
#include "core/helpers/HiUtils.h"

#include <QFile>
#include <QTest>
#include <QUuid>

#include <ctime>

namespace {

// Reads the whole file again on every call. A file that does not exist yet gives an empty text, so
// a count taken before the first log line is 0.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

ScanIpModel record(std::optional<QString> ip)
{
    ScanIpModel model;
    model.ip = std::move(ip);
    return model;
}

QList<int> sizesOf(const QList<QList<int>> &shards)
{
    QList<int> sizes;
    for (const QList<int> &shard : shards)
        sizes.append(int(shard.size()));
    return sizes;
}

// Returns a list by value, so a row can append the odd last shard: repeat(29, 34) << 14 is 29
// shards of 34 and one of 14.
QList<int> repeat(int times, int value)
{
    return QList<int>(times, value);
}

} // namespace

class TestHiUtils : public QObject
{
    Q_OBJECT

    // Checks that `line` was logged exactly `times` more times while `action` ran.
    template<typename Action>
    void expectLogged(const QString &line, int times, Action action)
    {
        // Earlier rows may have logged the same line, so the count so far is the base for the
        // comparison.
        const qsizetype before = logText().count(line);
        action();
        // Lines of one thread reach the file in order: once the marker is there, so is the rest.
        const QString marker = QStringLiteral("marker %1").arg(QUuid::createUuid().toString());
        logger.i(marker);
        QTRY_VERIFY(logText().contains(marker));
        // Waiting for the marker also gives meaning to times = 0: a line logged by the action
        // would be in the file by now.
        QCOMPARE(logText().count(line), before + times);
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again; setting the variable alone need not affect a zone it
        // has already loaded.
        tzset();
    }

    void splitList_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k");
        QTest::addColumn<QList<int>>("sizes");
        // The shard size is n / k rounded up, and k is only an upper limit on the number of
        // shards: 100 / 30 gives 4, which makes 25 shards, not 30.
        QTest::newRow("100 on 30") << 100 << 30 << repeat(25, 4);
        // 1000 / 30 rounds up to 34; 29 full shards take 986 items and the last gets the remaining
        // 14.
        QTest::newRow("1000 on 30") << 1000 << 30 << (repeat(29, 34) << 14);
        QTest::newRow("10 on 6") << 10 << 6 << repeat(5, 2);
        // 10 / 4 rounds up to 3, so the remainder leaves a short last shard and is not spread over
        // the others.
        QTest::newRow("10 on 4") << 10 << 4 << QList<int>{3, 3, 3, 1};
        QTest::newRow("7 on 7") << 7 << 7 << repeat(7, 1);
        QTest::newRow("45 on 30") << 45 << 30 << (repeat(22, 2) << 1);
        // No items give no shards at all, not one empty shard.
        QTest::newRow("0 on 1") << 0 << 1 << QList<int>{};
        QTest::newRow("3 on 1") << 3 << 1 << QList<int>{3};
    }

    void splitList()
    {
        QFETCH(int, n);
        QFETCH(int, k);
        QFETCH(QList<int>, sizes);
        QList<int> items;
        for (int i = 0; i < n; ++i)
            items.append(i);
        const QList<int> copy = items;
        QList<QList<int>> shards;
        // Looks for the bare tag, so any line carrying it would count, not just the failure text
        // used in the next test.
        expectLogged(QStringLiteral("[splitList]"), 0, [&] { shards = HiUtils::splitList(items, k); });
        QCOMPARE(sizesOf(shards), sizes);
        QList<int> joined;
        for (const QList<int> &shard : shards)
            joined += shard;
        QCOMPARE(joined, copy); // consecutive, in order, nothing lost
        QCOMPARE(items, copy);
    }

    void splitListRefusesNoShards_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k");
        QTest::newRow("10 on 0") << 10 << 0;
        // The shard count is refused even when there is nothing to split, unlike 0 on 1 above,
        // which is valid.
        QTest::newRow("0 on 0") << 0 << 0;
        QTest::newRow("5 on -1") << 5 << -1;
    }

    void splitListRefusesNoShards()
    {
        QFETCH(int, n);
        QFETCH(int, k);
        const QList<QString> items(n, QStringLiteral("x"));
        // Filled beforehand, so the empty check below proves that the call returned an empty list
        // and did not leave the old one.
        QList<QList<QString>> shards{{QStringLiteral("stale")}};
        expectLogged(QStringLiteral(u"[splitList]出现异常 - "), 1, [&] { shards = HiUtils::splitList(items, k); });
        QVERIFY(shards.isEmpty());
    }

    // Records count as duplicates by address alone: firstA and secondA differ in placeId, and the
    // first one stays. The record without an address is dropped, so five records become three, in
    // their original order.
    void removeDuplicatesKeepsFirstOccurrence()
    {
        ScanIpModel firstA = record(QStringLiteral("127.9.0.1"));
        firstA.placeId = QStringLiteral("first");
        ScanIpModel secondA = record(QStringLiteral("127.9.0.1"));
        secondA.placeId = QStringLiteral("second");
        const ScanIpModel b = record(QStringLiteral("127.9.0.2"));
        const ScanIpModel c = record(QStringLiteral("127.9.0.3"));
        const QList<ScanIpModel> kept = HiUtils::removeDuplicates({firstA, b, secondA, record(std::nullopt), c});
        QCOMPARE(kept.size(), 3);
        QVERIFY(kept.at(0) == firstA);
        QVERIFY(kept.at(1) == b);
        QVERIFY(kept.at(2) == c);
        QVERIFY(HiUtils::removeDuplicates({}).isEmpty());
    }

    void buildSendMessage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withGateway");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("logged");
        // [%ip%] takes the target address, not the address the record has now; that one goes into
        // [%work_ip%].
        const QString staticIp = QStringLiteral("ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]");
        QTest::newRow("static address") << staticIp << true
                                        << QStringLiteral("ascset|0,ip,s,10.0.0.5,255.255.255.0,10.0.0.1") << 0;
        // All or nothing: with the gateway missing, the address and mask are not filled in either,
        // and the command comes back unchanged with one log line.
        QTest::newRow("missing gateway leaves all") << staticIp << false << staticIp << 1;
        QTest::newRow("work ip") << QStringLiteral("pools|user.[%work_ip%]") << true
                                 << QStringLiteral("pools|user.127x9x2x3") << 0;
        QTest::newRow("every occurrence") << QStringLiteral("[%mask%]/[%mask%]") << true
                                          << QStringLiteral("255.255.255.0/255.255.255.0") << 0;
        // A missing gateway matters only if the command asks for it, so nothing is logged here.
        QTest::newRow("no placeholders") << QStringLiteral("summary") << false << QStringLiteral("summary") << 0;
        QTest::newRow("empty") << QString() << false << QString() << 0;
    }

    void buildSendMessage()
    {
        QFETCH(QString, command);
        QFETCH(bool, withGateway);
        QFETCH(QString, expected);
        QFETCH(int, logged);
        ScanIpModel target = record(QStringLiteral("127.9.2.3"));
        target.targetIp = QStringLiteral("10.0.0.5");
        target.mask = QStringLiteral("255.255.255.0");
        if (withGateway)
            target.gateway = QStringLiteral("10.0.0.1");
        QString sent;
        expectLogged(QStringLiteral(u"[buildSendMessage]出现异常 - "), logged,
                     [&] { sent = HiUtils::buildSendMessage(command, target); });
        QCOMPARE(sent, expected);
    }

    void validatorSegment_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one address") << "192.168.1.1" << true;
        QTest::newRow("last range") << "192.168.1.1-254" << true;
        QTest::newRow("third and last range") << "192.168.1-3.1-254" << true;
        QTest::newRow("third range fixed last") << "192.168.1-3.7" << true;
        QTest::newRow("leading zeros") << "010.001.1.1" << true;
        // Each end is checked for 0 to 255 on its own; a range running backwards such as 9-1 still
        // passes.
        QTest::newRow("ends not compared") << "10.0.0.9-1" << true;
        QTest::newRow("edges") << "0.0.0.0-255" << true;
        QTest::newRow("three parts") << "192.168.1" << false;
        QTest::newRow("octet 256") << "192.168.1.256" << false;
        QTest::newRow("range end 300") << "192.168.1.1-300" << false;
        QTest::newRow("four digits") << "0192.168.1.1" << false;
        QTest::newRow("trailing blank") << "192.168.1.1 " << false;
        // In many regular expressions $ also matches before a final line break, so this row needs
        // a match up to the true end of the text.
        QTest::newRow("trailing line break") << "192.168.1.1\n" << false;
        QTest::newRow("leading blank") << " 192.168.1.1" << false;
        QTest::newRow("empty") << "" << false;
        // U+0661 is a digit in Unicode but not in ASCII, and only ASCII digits are accepted.
        QTest::newRow("other script digits") << QStringLiteral(u"192.168.1.\u0661") << false;
        QTest::newRow("range of second") << "192.1-2.1.1" << false;
        QTest::newRow("two ranges on the third") << "192.168.1-2-3.1" << false;
    }

    void validatorSegment()
    {
        QFETCH(QString, segment);
        QFETCH(bool, valid);
        // The result is the error, so an empty optional means valid. The text is a translation
        // key, which TestTranslator looks up in Chinese.
        const std::optional<QString> error = HiUtils::validatorSegment(segment);
        if (valid)
            QVERIFY2(!error, qPrintable(segment));
        else
            QCOMPARE(error, std::optional(QStringLiteral(u"网段不合法请检查格式")));
    }

    void temperatures_data()
    {
        QTest::addColumn<bool>("toFahrenheit");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("logged");
        QTest::newRow("25 C") << true << "25" << "77.00" << 0;
        QTest::newRow("100 C") << true << "100" << "212.00" << 0;
        QTest::newRow("-40 C") << true << "-40" << "-40.00" << 0;
        QTest::newRow("fraction C") << true << "36.6" << "97.88" << 0;
        QTest::newRow("77 F") << false << "77" << "25.00" << 0;
        QTest::newRow("50 F") << false << "50" << "10.00" << 0;
        QTest::newRow("0 F") << false << "0" << "-17.78" << 0;
        // 0.625 * 1.8 + 32 is 33.125, a tie at two decimals. It rounds away from zero to 33.13,
        // where rounding to even would give 33.12.
        QTest::newRow("exact half C") << true << "0.625" << "33.13" << 0;
        // -40.625 * 1.8 + 32 is -41.125, and away from zero means down to -41.13.
        QTest::newRow("exact negative half C away from zero") << true << "-40.625" << "-41.13" << 0;
        // (31.999 - 32) / 1.8 is about -0.0006; the rounded text keeps the minus sign.
        QTest::newRow("negative rounding to zero") << false << "31.999" << "-0.00" << 0;
        // Empty input is a normal case and gives an empty text without a log line, while letters
        // below give the same text and log one.
        QTest::newRow("empty C") << true << "" << "" << 0;
        QTest::newRow("empty F") << false << "" << "" << 0;
        QTest::newRow("letters C") << true << "abc" << "" << 1;
        QTest::newRow("letters F") << false << "abc" << "" << 1;
        QTest::newRow("nan C") << true << "nan" << "" << 1;
    }

    void temperatures()
    {
        QFETCH(bool, toFahrenheit);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(int, logged);
        // The two directions log different lines, so a failure reported under the other one's name
        // is not counted.
        const QString line = toFahrenheit ? QStringLiteral(u"[celsiusToFahrenheit]摄氏度转换华氏度 出现异常 - ")
                                          : QStringLiteral(u"[fahrenheitToCelsius]华氏度转换摄氏度 出现异常 - ");
        QString converted;
        expectLogged(line, logged, [&] {
            converted = toFahrenheit ? HiUtils::celsiusToFahrenheit(input) : HiUtils::fahrenheitToCelsius(input);
        });
        QCOMPARE(converted, expected);
    }

    void formatTimestamp_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("logged");
        QTest::newRow("example") << qint64(1'700'000'000'000) << "2023-11-14 22:13:20" << 0;
        QTest::newRow("epoch") << qint64(0) << "1970-01-01 00:00:00" << 0;
        // Eight hours before the first row, 22:13:20 becomes 14:13:20; a 12-hour format would
        // print 02.
        QTest::newRow("afternoon is 24-hour") << qint64(1'700'000'000'000 - 8 * 3'600'000) << "2023-11-14 14:13:20" << 0;
        // One millisecond more than 100 000 000 days of 86 400 000 ms after the epoch. It gives an
        // empty text and one log line, as does the smallest 64-bit value below.
        QTest::newRow("beyond the date range") << qint64(8'640'000'000'000'001) << "" << 1;
        QTest::newRow("far past") << std::numeric_limits<qint64>::min() << "" << 1;
    }

    void formatTimestamp()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QFETCH(int, logged);
        QString text;
        expectLogged(QStringLiteral(u"[formatTimestamp]出现异常 - "), logged, [&] { text = HiUtils::formatTimestamp(ms); });
        QCOMPARE(text, expected);
    }
};

// The helpers need no window system, so the main function creates a QCoreApplication only.
QTEST_GUILESS_MAIN(TestHiUtils)
#include "TestHiUtils.moc"
