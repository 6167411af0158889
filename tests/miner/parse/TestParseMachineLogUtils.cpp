#include <QDateTime>
#include <QTest>
#include <QThread>

#include <limits>
#include <memory>

#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/parse/ParseTestData.h"

namespace {

// The minimum a statistics reply needs to give a record.
const QString rates = QStringLiteral("GHSspd[1000] GHSavg[2000] ");

QString fieldText(const MachineLogModel &record, const QString &name)
{
    const MachineLogModel::Field *field = MachineLogModel::field(name);
    if (field == nullptr)
        qFatal("no field %s", qPrintable(name));
    return record.value(*field).toString();
}

} // namespace

class TestParseMachineLogUtils : public QObject
{
    Q_OBJECT

private slots:
    void parsesEveryFieldOfAReply_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("status letters") << "status" << "S";
        QTest::newRow("when digits") << "when" << "1718000000";
        QTest::newRow("code digits") << "code" << "70";
        QTest::newRow("ver") << "ver" << "2957-xx-23081801_8decc26_fc106ca";
        QTest::newRow("type from ver") << "type" << "2957";
        QTest::newRow("dna") << "dna" << "020100003a5c1d2e";
        QTest::newRow("work state with comma and trailing space")
            << "systemstatu" << "Work: In Work, Hash Board: 3 ";
        QTest::newRow("elapsed item, not the pair") << "elapsed" << "9956";
        QTest::newRow("dhw") << "dhw" << "1";
        QTest::newRow("hw is not taken from DHW") << "hw" << "0";
        QTest::newRow("dh") << "dh" << "1.803%";
        QTest::newRow("temp") << "temp" << "29";
        QTest::newRow("fan ratio") << "fanr" << "50%";
        QTest::newRow("list of values") << "mtmax" << "81 82 79";
        QTest::newRow("chip list beginning with a space") << "pvtT0" << " 70  71  72  73";
        QTest::newRow("mw before mw0") << "mw" << "1201920 1201536 1201664";
        QTest::newRow("mw2") << "mw2" << " 11 12 9";
        QTest::newRow("empty item") << "facopts0" << "";
        QTest::newRow("options") << "ataopts1" << "--tarsio10-voltage-level 20";
        QTest::newRow("cpu") << "cpu" << "V410";
        QTest::newRow("softoff") << "softoff" << "0";
        QTest::newRow("atabd2") << "atabd2" << "494.03 494.03 494.03";
        QTest::newRow("workmode") << "workmode" << "1";
        QTest::newRow("power level wins over WORKLEVEL") << "worklevel" << "0";
        QTest::newRow("real-time rate in TH/s") << "ghsspd" << "131.98";
        QTest::newRow("average rate in TH/s") << "ghsavg" << "130.81";
        QTest::newRow("ghsmm not divided") << "ghsmm" << "138270.92";
        QTest::newRow("fan status") << "fanstatus" << "NORMAL NORMAL NORMAL NORMAL";
    }
    void parsesEveryFieldOfAReply()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto record = ParseMachineLogUtils::parse(parseFixture(QStringLiteral("tarsio_estats.txt")));
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(fieldText(record.value(), field), value);
    }

    void fillsOnlyTheStatisticsFields()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto parsed = ParseMachineLogUtils::parse(parseFixture(QStringLiteral("tarsio_estats.txt")));
        QVERIFY(parsed.isOk());
        const MachineLogModel &record = parsed.value();
        QVERIFY(record.updateAt.has_value());
        QVERIFY(*record.updateAt >= before && *record.updateAt <= QDateTime::currentMSecsSinceEpoch());
        for (const char *empty : {"id", "placeId", "ip", "machineType", "cgminer", "pool1Url", "worker",
                                  "pool1StratumActive", "ipProtocol", "mask", "gateway", "execType"}) {
            const auto *field = MachineLogModel::field(QString::fromLatin1(empty));
            QVERIFY2(record.value(*field).isNull(), empty);
        }
    }

    void missingItemsGiveEmptyTexts()
    {
        const auto parsed = ParseMachineLogUtils::parse(rates);
        QVERIFY(parsed.isOk());
        const MachineLogModel &record = parsed.value();
        // Every statistics field holds a text, the empty one where the reply had nothing.
        for (const char *name : {"status", "when", "code", "ver", "dna", "temp", "fan1", "facopts0", "workmode",
                                 "cpu", "worklevel", "type", "fanstatus"}) {
            const auto *field = MachineLogModel::field(QString::fromLatin1(name));
            const MachineLogModel::Text &text = record.*field->text;
            QVERIFY2(text.has_value() && text->isEmpty() && !text->isNull(), name);
        }
    }

    void matchesTagsAsTheyStand_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("first occurrence wins") << "Temp[30] Temp[40]" << "temp" << "30";
        QTest::newRow("an empty first item gives way to a later one") << "FACOPTS0[] FACOPTS0[x]" << "facopts0" << "x";
        QTest::newRow("an item broken by a bracket gives way") << "Temp[3[ Temp[41]" << "temp" << "41";
        QTest::newRow("a tag matches as the end of a longer tag") << "XTemp[55]" << "temp" << "55";
        QTest::newRow("upper and lower case count") << "temp[55] TEMP[56]" << "temp" << "";
        QTest::newRow("HW needs its space") << "DHW[7]" << "hw" << "";
        QTest::newRow("HW after DHW") << "DHW[1] HW[0]" << "dhw" << "1";
        QTest::newRow("item without its closing bracket") << "Temp[30" << "temp" << "";
        QTest::newRow("status stops at the first non-capital") << "STATUS=Sx,When=12a" << "status" << "S";
        QTest::newRow("when takes only digits") << "STATUS=S,When=12a" << "when" << "12";
        QTest::newRow("code without digits") << "Code=x" << "code" << "";
        QTest::newRow("power level up to the closing bracket") << "ATAOPTS2[--a 1 --power-level 2]" << "worklevel" << "2";
        QTest::newRow("power level up to the end of the text") << "x --power-level 3" << "worklevel" << "3";
        QTest::newRow("power level keeps a second space") << "[--power-level  4]" << "worklevel" << " 4";
        QTest::newRow("power level without a value falls back to WORKLEVEL")
            << "[--power-level ] WORKLEVEL[5]" << "worklevel" << "5";
        QTest::newRow("WORKLEVEL when there is no power level") << "WORKLEVEL[6]" << "worklevel" << "6";
        QTest::newRow("neither power level nor WORKLEVEL") << "WORKMODE[1]" << "worklevel" << "";
        QTest::newRow("ver without a dash has no type") << "Ver[T10pro]" << "type" << "";
        QTest::newRow("type before the first dash") << "Ver[A-B-C]" << "type" << "A";
        QTest::newRow("text beyond Latin-1") << u"Temp[温度] Fan1[1]"_qs << "temp" << u"温度"_qs;
    }
    void matchesTagsAsTheyStand()
    {
        QFETCH(QString, reply);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto record = ParseMachineLogUtils::parse(rates + reply);
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(fieldText(record.value(), field), value);
    }

    void hashRates_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("ghsspd");
        QTest::newRow("rounded to two decimals") << "GHSspd[131976.22] GHSavg[1]" << true << "131.98";
        QTest::newRow("zero") << "GHSspd[0] GHSavg[0]" << true << "0.00";
        QTest::newRow("half rounds away from zero") << "GHSspd[33125] GHSavg[1]" << true << "33.13";
        QTest::newRow("no GHSspd") << "GHSavg[1]" << false << "";
        QTest::newRow("empty GHSavg") << "GHSspd[1] GHSavg[]" << false << "";
        QTest::newRow("letters") << "GHSspd[fast] GHSavg[1]" << false << "";
        QTest::newRow("nan") << "GHSspd[nan] GHSavg[1]" << false << "";
        QTest::newRow("inf") << "GHSspd[1] GHSavg[inf]" << false << "";
        QTest::newRow("empty reply") << "" << false << "";
    }
    void hashRates()
    {
        QFETCH(QString, reply);
        QFETCH(bool, parsed);
        QFETCH(QString, ghsspd);
        const auto record = ParseMachineLogUtils::parse(reply);
        QCOMPARE(record.isOk(), parsed);
        if (parsed)
            QCOMPARE(record.value().ghsspd.value_or(QString()), ghsspd);
        else
            QVERIFY(!record.error().isEmpty());
    }

    void fanStatus_data()
    {
        QTest::addColumn<QString>("fans");
        QTest::addColumn<QString>("status");
        QTest::newRow("a speed and a stopped fan") << "Fan1[4147] Fan2[0]" << "NORMAL FAILED";
        QTest::newRow("skips empty fans") << "Fan1[] Fan2[0] Fan4[5]" << "FAILED NORMAL";
        QTest::newRow("no fan") << "" << "";
        QTest::newRow("negative speed") << "Fan1[-1]" << "FAILED";
        QTest::newRow("a fan text that is not a whole number empties the status")
            << "Fan1[4147] Fan2[41.5] Fan3[0]" << "";
        QTest::newRow("letters") << "Fan1[x]" << "";
    }
    void fanStatus()
    {
        QFETCH(QString, fans);
        QFETCH(QString, status);
        const auto record = ParseMachineLogUtils::parse(rates + fans);
        QVERIFY2(record.isOk(), "a bad fan text still gives a record");
        QCOMPARE(record.value().fanstatus.value_or(QString()), status);
    }

    void parsesOnAnyThread()
    {
        // Every thread builds its own pattern table at its first parse.
        const QString reply = parseFixture(QStringLiteral("tarsio_estats.txt"));
        QString fromThread;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            const auto record = ParseMachineLogUtils::parse(reply);
            fromThread = record.isOk() ? record.value().dna.value_or(QString()) : record.error();
        }));
        thread->start();
        QVERIFY(thread->wait(10000));
        QCOMPARE(fromThread, QStringLiteral("020100003a5c1d2e"));
    }

    void antminerTemperatures_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("avg");
        QTest::newRow("two chains, fraction dropped") << QList<qint64>{70, 75, 81, 80} << "81" << "76";
        QTest::newRow("one value") << QList<qint64>{-5} << "-5" << "-5";
        QTest::newRow("empty") << QList<qint64>{} << "" << "";
        QTest::newRow("sum out of range") << QList<qint64>{std::numeric_limits<qint64>::max(), 1}
                                          << QString::number(std::numeric_limits<qint64>::max()) << "";
    }
    void antminerTemperatures()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(QString, max);
        QFETCH(QString, avg);
        QCOMPARE(ParseMachineLogUtils::calculateTempMaxAntminer(values), max);
        QCOMPARE(ParseMachineLogUtils::calculateTempAvgAntminer(values), avg);
    }

    void antminerChainMaxima()
    {
        QCOMPARE(ParseMachineLogUtils::parseMaxTempAntminer({{80, 70}, {82}, {79, 60}}), QStringLiteral("80 82 79"));
        QCOMPARE(ParseMachineLogUtils::parseMaxTempAntminer({}), QString());
        QCOMPARE(ParseMachineLogUtils::parseMaxTempAntminer({{80}, {}}), QString());
    }

    void antminerFans_data()
    {
        QTest::addColumn<QList<qint64>>("fans");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("status");
        QTest::newRow("full speed") << QList<qint64>{6000, 6000, 6000, 6000} << "100%"
                                    << "NORMAL NORMAL NORMAL NORMAL";
        QTest::newRow("half speed") << QList<qint64>{3000, 3000} << "50%" << "NORMAL NORMAL";
        QTest::newRow("capped at 100") << QList<qint64>{9000, 7000} << "100%" << "NORMAL NORMAL";
        QTest::newRow("stopped and running") << QList<qint64>{0, 4000} << "33%" << "FAILED NORMAL";
        QTest::newRow("a half rounds up") << QList<qint64>{3000, 3060} << "51%" << "NORMAL NORMAL";
        QTest::newRow("no fan") << QList<qint64>{} << "" << "";
    }
    void antminerFans()
    {
        QFETCH(QList<qint64>, fans);
        QFETCH(QString, ratio);
        QFETCH(QString, status);
        QCOMPARE(ParseMachineLogUtils::calculateFanRAntminer(fans), ratio);
        QCOMPARE(ParseMachineLogUtils::parseFanStatusAntminer(fans), status);
    }

    void ipRegexTakesTheItemValue()
    {
        const auto match = ParseMachineLogUtils::ipRegex().match(QStringLiteral("x,IP[] IP[static 10.0.0.9 a b],y"));
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(0), QStringLiteral("static 10.0.0.9 a b"));
    }
};

QTEST_GUILESS_MAIN(TestParseMachineLogUtils)
#include "TestParseMachineLogUtils.moc"
