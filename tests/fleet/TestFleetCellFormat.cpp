/*
 * Pins the rules that turn stored machine values into the text, tool tips and sort order of the
 * fleet table. Most tests call the formatting functions directly, many with a data function whose
 * rows Qt Test feeds one by one to the test of the same name. The last test sends a record through
 * the table's data source to show that the same rules reach the grid. The translator's language is
 * the state they share.
 */
#include "fleet/FleetCellFormat.h"

#include "core/i18n/Translator.h"
#include "fleet/PcTableDataSource.h"

#include <QTest>

class TestFleetCellFormat : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so a row that switched to Chinese does not affect the
    // next one.
    void init() { Translator::instance().setLanguage(QStringLiteral("en")); }

    void temperature_data()
    {
        using TempUnit = Preferences::TempUnit;
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<TempUnit>("unit");
        QTest::addColumn<QString>("shown");
        // Celsius passes the stored text through, without the two decimals that Fahrenheit gets.
        QTest::newRow("celsius keeps the text") << std::optional<QString>(QStringLiteral("70 71.5")) << TempUnit::Celsius << QStringLiteral("70 71.5");
        QTest::newRow("absent in celsius") << std::optional<QString>() << TempUnit::Celsius << QString();
        // The values are split at the space and converted one by one: 70 × 1.8 + 32 = 158.00 and
        // 71.5 × 1.8 + 32 = 160.70.
        QTest::newRow("fahrenheit per value") << std::optional<QString>(QStringLiteral("70 71.5")) << TempUnit::Fahrenheit << QStringLiteral("158.00 160.70");
        QTest::newRow("fahrenheit empty") << std::optional<QString>(QString()) << TempUnit::Fahrenheit << QString();
        // A null and an empty QString compare as equal, so these rows ask for blank text without
        // telling the two apart.
        QTest::newRow("fahrenheit absent") << std::optional<QString>() << TempUnit::Fahrenheit << QString();
        QTest::newRow("fahrenheit not a number") << std::optional<QString>(QStringLiteral("hot")) << TempUnit::Fahrenheit << QString();
    }
    void temperature()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(Preferences::TempUnit, unit);
        QFETCH(QString, shown);
        QCOMPARE(FleetCellFormat::_parseTemp(stored, unit), shown);
    }

    void duration_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("shown");
        // Below an hour the hours part is left out.
        QTest::newRow("under a minute") << "en" << "59" << "00:59";
        QTest::newRow("one hour") << "en" << "3600" << "01:00:00";
        // 86399 is 23 × 3600 + 59 × 60 + 59, the largest value still shown as a clock time.
        QTest::newRow("last second of a day") << "en" << "86399" << "23:59:59";
        // 90061 is 86400 + 3600 + 60 + 1. From one day on the seconds are dropped, and the English
        // words stay plural even for 1.
        QTest::newRow("days english") << "en" << "90061" << "1 days 1 hours 1 mins";
        // 187500 less two days (172800) leaves 14700, which is 4 hours (14400) and 5 minutes
        // (300).
        QTest::newRow("days chinese") << "zh" << "187500" << QString::fromUtf16(u"2 天 4 小时 5 分钟");
        QTest::newRow("not a whole number") << "en" << "12.5" << "";
        // The word "null" arrives as ordinary text and gives a blank, as other text that is not a
        // whole number does.
        QTest::newRow("absent") << "en" << "null" << "";
    }
    void duration()
    {
        QFETCH(QString, language);
        QFETCH(QString, seconds);
        QFETCH(QString, shown);
        // Must precede the call, because the day, hour and minute words follow the current
        // language.
        Translator::instance().setLanguage(language);
        QCOMPARE(FleetCellFormat::_formatDuration(seconds), shown);
    }

    void derivedCells()
    {
        MachineLogModel record;
        record.pool1Url = QStringLiteral("stratum+tcp://one:3333");
        record.pool3Url = QStringLiteral("stratum+tcp://three:3333");
        // With two pools active, the lower-numbered one wins.
        record.pool1StratumActive = 1;
        record.pool3StratumActive = 1;
        QCOMPARE(FleetCellFormat::activePool(record), QStringLiteral("stratum+tcp://one:3333"));
        // The search passes over pool 2, which was not filled in, and reaches pool 3.
        record.pool1StratumActive = 0;
        QCOMPARE(FleetCellFormat::activePool(record), QStringLiteral("stratum+tcp://three:3333"));
        record.pool3StratumActive = 0;
        // The addresses are still set here, so a pool without its active flag does not count.
        QCOMPARE(FleetCellFormat::activePool(record), QString());

        QCOMPARE(FleetCellFormat::_parseIpProtocol(QStringLiteral("D")), QStringLiteral("Yes"));
        QCOMPARE(FleetCellFormat::_parseIpProtocol(QStringLiteral("S")), QStringLiteral("No"));
        // The letter is matched by case, and an unknown one gives a blank.
        QCOMPARE(FleetCellFormat::_parseIpProtocol(QStringLiteral("d")), QString());

        // The fixed "3" is the value that shows up in the brackets of PowerMode(3).
        const auto mode = [](const char *m, std::optional<QString> cpu) {
            return FleetCellFormat::_parseWorkMode(QString::fromLatin1(m), cpu, QStringLiteral("3"));
        };
        // Mode 0 depends on the chip text: with this one it reads as a power mode, without one as
        // the normal mode.
        QCOMPARE(mode("0", QStringLiteral("BM1397 V410")), QStringLiteral("PowerMode(3)"));
        QCOMPARE(mode("0", std::nullopt), QStringLiteral("NormalMode"));
        QCOMPARE(mode("1", std::nullopt), QStringLiteral("HighPerformanceMode"));
        QCOMPARE(mode("2", std::nullopt), QStringLiteral("PowerMode(3)"));
        // An unknown mode is shown as stored.
        QCOMPARE(mode("7", std::nullopt), QStringLiteral("7"));
    }

    void addressCellShowsTheAlarm_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::newRow("pool alarm") << "10.0.0.7-pool" << "10.0.0.7" << "Mining pool error, please check the mining pool settings";
        QTest::newRow("temperature alarm") << "10.0.0.7-temp" << "10.0.0.7" << QString::fromUtf16(u"Temperature abnormal, please check the device’s ambient temperature");
        QTest::newRow("no alarm") << "10.0.0.7" << "10.0.0.7" << "";
    }
    void addressCellShowsTheAlarm()
    {
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        QCOMPARE(FleetCellFormat::displayText(QStringLiteral("ip"), cell), shown);
        QCOMPARE(FleetCellFormat::toolTip(QStringLiteral("ip"), cell), tip);
        // The alarm flag and the tip must agree: a cell has an alarm exactly when it has a tip.
        QCOMPARE(FleetCellFormat::hasAlarm(QStringLiteral("ip"), cell), !tip.isEmpty());
    }

    void displayTexts()
    {
        // An invalid variant stands for a missing value and is shown as a word, not as a blank.
        QCOMPARE(FleetCellFormat::displayText(QStringLiteral("worker"), QVariant()), QStringLiteral("null"));
        QCOMPARE(FleetCellFormat::displayText(QStringLiteral("machineType"), QString::fromUtf16(u"蚂蚁矿机")), QStringLiteral("Antminer"));
        // Built from local time and shown in local time, so the expected text does not depend on
        // the machine's time zone.
        const qint64 ms = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)).toMSecsSinceEpoch();
        QCOMPARE(FleetCellFormat::displayText(QStringLiteral("updateAt"), ms), QStringLiteral("2024-03-05 07:08:09"));
        QCOMPARE(FleetCellFormat::toolTip(QStringLiteral("updateAt"), ms), QStringLiteral("Test Tip\nTest Tip"));
        // Markup in a miner's reply stays text.
        QCOMPARE(FleetCellFormat::displayText(QStringLiteral("worker"), QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"));
    }

    void compare_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("ip numerically") << "ip" << QVariant("10.0.0.9") << QVariant("10.0.0.10") << -1;
        QTest::newRow("ip without suffix") << "ip" << QVariant("10.0.0.10-pool") << QVariant("10.0.0.9-temp") << 1;
        // The first octet decides, however large the later ones are.
        QTest::newRow("ip octets weigh by place") << "ip" << QVariant("9.255.255.255") << QVariant("10.0.0.0") << -1;
        QTest::newRow("ip equal") << "ip" << QVariant("10.0.0.9-pool") << QVariant("10.0.0.9") << 0;
        // Capital Z (90) has a lower code than small a (97), so case is not folded and no locale
        // rule applies.
        QTest::newRow("text by code unit") << "worker" << QVariant("Zed") << QVariant("abc") << -1;
        QTest::newRow("number not text") << "ghsspd" << QVariant("9.5") << QVariant("10.25") << -1;
        QTest::newRow("empty counts as 0") << "temp" << QVariant("") << QVariant("1") << -1;
        // "70 71" is not a single number and counts as 0, which is above -1.
        QTest::newRow("several values count as 0") << "temp" << QVariant("70 71") << QVariant("-1") << 1;
        QTest::newRow("whole numbers") << "sequence" << QVariant(qlonglong(2)) << QVariant(qlonglong(11)) << -1;
    }
    void compare()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, order);
        QCOMPARE(FleetCellFormat::compareCells(key, a, b), order);
        // Swapping the cells must flip the sign, as sorting relies on a consistent order. The
        // results are compared exactly, so they have to be -1, 0 or 1.
        QCOMPARE(FleetCellFormat::compareCells(key, b, a), -order);
    }

    // The rules reach the rows the grid shows.
    void dataSourceBuildsAndShowsTheCells()
    {
        MachineLogModel record;
        record.id = 1;
        record.ip = QStringLiteral("10.0.0.7");
        record.execType = QStringLiteral("12");
        record.elapsed = QStringLiteral("3600");
        record.ipProtocol = QStringLiteral("D");
        record.workmode = QStringLiteral("1");
        record.pool2Url = QStringLiteral("pool-two");
        record.pool2StratumActive = 1;
        // The loader ignores its paging arguments and returns the one record. It captures by
        // reference, so the record has to outlive the source.
        PcTableDataSource source([&](int, int, const QString &) { return Result<QList<MachineLogModel>>::ok({record}); });
        QVERIFY(source.loadPage(1, 500).isOk());
        // Finds the column by key, so the test does not depend on column positions.
        const auto shown = [&](const char *key) {
            const int column = static_cast<int>(source.columnOrder().indexOf(QString::fromLatin1(key)));
            return source.data(source.index(0, column)).toString();
        };
        QCOMPARE(shown("ip"), QStringLiteral("10.0.0.7"));
        // The row keeps the suffix that the shown text drops, so the alarm can still be read from
        // the cell.
        QCOMPARE(source.rows().at(0).text(u"ip"), QStringLiteral("10.0.0.7-pool"));
        QCOMPARE(shown("elapsed"), QStringLiteral("01:00:00"));
        QCOMPARE(shown("protocol"), QStringLiteral("Yes"));
        QCOMPARE(shown("workmode"), QStringLiteral("HighPerformanceMode"));
        QCOMPARE(shown("pool"), QStringLiteral("pool-two"));
        // The record has no worker, so the missing value reaches the grid as the same word.
        QCOMPARE(shown("worker"), QStringLiteral("null"));
    }
};

// The data source is asked for its text directly, so a core application without a display is
// enough.
QTEST_GUILESS_MAIN(TestFleetCellFormat)
#include "TestFleetCellFormat.moc"
