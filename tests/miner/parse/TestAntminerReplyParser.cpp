/*
 * Runs AntminerReplyParser on statistics and pools replies, some from fixture files and some
 * assembled from text pieces, and compares fields of the resulting record by name. The tests hold
 * the two replies to different rules: unreadable statistics fail the whole parse, while a missing
 * or broken pools reply leaves a record with what was filled until then. Triggers and presets go
 * through the same call, so the alarm text in execType is checked here together with the parsing.
 * One table sends each pair of replies through both the quick flat reader and the general JSON
 * reader and demands equal outcomes.
 */
#include <QTest>

#include "miner/parse/AntminerReplyParser.h"
#include "miner/parse/FlatJson.h"
#include "miner/parse/ParseTestData.h"

namespace {

// Keeps a field without a value apart from one that holds the empty text; many rows depend on that
// difference.
const QString absent = QStringLiteral("<absent>");

// Reads a field through the model's own field table, so the tests can name fields in their data
// rows.
QString shown(const MachineLogModel &record, const QString &name)
{
    const MachineLogModel::Field *field = MachineLogModel::field(name);
    // A misspelt field name ends the run at once, since it is a mistake in the test and not a
    // result to compare.
    if (field == nullptr)
        qFatal("no field %s", qPrintable(name));
    const QVariant value = record.value(*field);
    return value.isNull() ? absent : value.toString();
}

// Fills the inputs the tests do not vary with fixed values. An empty pools text stands for a miner
// without a pools reply.
Result<MachineLogModel> parse(const QString &stats, const QString &pools, const QList<TriggerModel> &triggers = {},
                              const QList<PoolModel> &presets = {})
{
    return AntminerReplyParser::parseAntminerData({stats, {}, pools, {}, QStringLiteral("antminer")},
                                                  QStringLiteral("127.0.0.30"), QStringLiteral("farm-2"), triggers,
                                                  presets);
}

// A statistics reply whose first STATS entry is `stats` (the members around it are fixed).
QString statsReply(const QString &stats)
{
    // The first piece ends in a comma and the second goes on with "STATS"; the argument must be a
    // list of members without braces, and an empty one gives an empty STATS entry.
    return QStringLiteral(R"({"STATUS":{"STATUS":"S","WHEN":"1"},"INFO":{"miner_version":"v1","type":"S19"},)"
                          R"("STATS":[{%1}]})")
        .arg(stats);
}

// The fans and chains are JSON lists in text form. The rates are one run of members, so a row can
// leave out a rate or change its kind.
QString statsWith(const QString &fan, const QString &chains, const QString &rates = QStringLiteral(
                                                                 R"("rate_ideal":95000,"rate_5s":93000.5,"rate_avg":94000)"))
{
    // The three-argument arg() replaces all markers in one pass, so a percent sign in an inserted
    // text is not taken for a marker. The ambient temperature of 25 is what the temperature
    // trigger further down compares.
    return statsReply(QStringLiteral(R"("elapsed":10,"ambient_temp":25,"fan":%1,"chain":%2,%3)").arg(fan, chains, rates));
}

// The smallest chain list used for a readable reply: one serial and one whole chip temperature.
const QString oneChain = QStringLiteral(R"([{"sn":"A","temp_chip":[60]}])");

// The same reply after a byte order mark: a text the quick flat read leaves to the general
// reader, which skips the mark.
QString forTheGeneralReader(const QString &reply)
{
    // Only the start of the text changes, so any difference in the outcome comes from the choice
    // of reader.
    return QChar(0xfeff) + reply;
}

} // namespace

// Slots ending in _data build the rows for the slot of the same name; the other slots run once.
class TestAntminerReplyParser : public QObject
{
    Q_OBJECT

private slots:
    // The rows share one pair of fixture replies and check one field each, so a failing row names
    // the field that broke.
    void buildsTheRecordFromBothReplies_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("address") << "ip" << "127.0.0.30";
        QTest::newRow("farm") << "placeId" << "farm-2";
        QTest::newRow("machine type label") << "machineType" << u"蚂蚁矿机"_qs;
        QTest::newRow("status") << "status" << "S";
        QTest::newRow("when") << "when" << "1718000000";
        QTest::newRow("version") << "ver" << "uart_trans.4.2";
        QTest::newRow("model") << "type" << "Antminer S19j Pro";
        QTest::newRow("dna from the first chain") << "dna" << "JYZZEXBBCJABC0123";
        QTest::newRow("elapsed") << "elapsed" << "86400";
        QTest::newRow("ambient temperature") << "temp" << "27";
        QTest::newRow("highest chip temperature") << "tmax" << "81";
        QTest::newRow("average, fraction dropped") << "tavg" << "76";
        QTest::newRow("mtmax equals tmax in a scan") << "mtmax" << "81";
        QTest::newRow("fan 1") << "fan1" << "5400";
        QTest::newRow("fan 4") << "fan4" << "5600";
        QTest::newRow("fan ratio") << "fanr" << "92%";
        QTest::newRow("fan status") << "fanstatus" << "NORMAL NORMAL NORMAL NORMAL";
        // The ideal and the average rate are divided by 1000 and written with two decimals, as
        // 95000 becomes 95.00 in a later table. The 5 s rate is taken over undivided.
        QTest::newRow("ideal rate in TH/s") << "ghsspd" << "104.00";
        QTest::newRow("5 s rate not divided") << "ghsmm" << "104123.45";
        QTest::newRow("average rate in TH/s") << "ghsavg" << "101.23";
        QTest::newRow("pool 1") << "pool1Url" << "stratum+tcp://pool-a.example:3333";
        QTest::newRow("pool 3") << "pool3Url" << "stratum+tcp://pool-c.example:3333";
        QTest::newRow("accepted") << "pool1Accepted" << "4567";
        QTest::newRow("stale with a fraction") << "pool3Stale" << "0.5";
        QTest::newRow("last share time") << "pool1LastShareTime" << "0:00:12";
        QTest::newRow("stratum 1") << "pool1StratumActive" << "1";
        QTest::newRow("stratum 3") << "pool3StratumActive" << "1";
        QTest::newRow("worker") << "worker" << "farm1.w02";
        QTest::newRow("alarm") << "execType" << "";
        // The address fields ipProtocol and gateway hold the empty text, while systemstatu and
        // code below have no value at all; a change from one to the other breaks these rows.
        QTest::newRow("protocol is empty") << "ipProtocol" << "";
        QTest::newRow("gateway is empty") << "gateway" << "";
        QTest::newRow("maker's items stay empty") << "systemstatu" << absent;
        QTest::newRow("code stays empty") << "code" << absent;
    }
    void buildsTheRecordFromBothReplies()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Parsed anew for every row, so no row depends on another.
        const auto record = parse(parseFixture(QStringLiteral("antminer_stats.json")),
                                  parseFixture(QStringLiteral("antminer_pools.json")));
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(shown(record.value(), field), value);
    }

    // The ratio is the mean speed of all fans against 6000, rounded to a whole percent and held at
    // 100.
    void fans_data()
    {
        QTest::addColumn<QString>("fan");
        QTest::addColumn<QStringList>("values"); // fan1, fan4, fanr, fanstatus
        QTest::newRow("full speed") << "[6000,6000,6000,6000]" << QStringList{"6000", "6000", "100%", "NORMAL NORMAL NORMAL NORMAL"};
        // The mean of 3000 is 50% of 6000. With two fans the fourth field holds the empty text,
        // not an absent value.
        QTest::newRow("two fans") << "[3000,3000]" << QStringList{"3000", "", "50%", "NORMAL NORMAL"};
        // The mean is 7500, which would be 125%; the speed field itself is not cut.
        QTest::newRow("above 6000 is capped") << "[7000,8000]" << QStringList{"7000", "", "100%", "NORMAL NORMAL"};
        // A stopped fan still counts in the mean: (0 + 4000) / 2 = 2000, a third of 6000.
        QTest::newRow("stopped fan") << "[0,4000]" << QStringList{"0", "", "33%", "FAILED NORMAL"};
        // All six speeds add up to 6010, the mean is about 1001.7 and the ratio 16.7%, rounded up
        // to 17%. The first four alone would give 0%.
        QTest::newRow("six fans: four fields, six counted")
            << "[1,2,3,4,0,6000]" << QStringList{"1", "4", "17%", "NORMAL NORMAL NORMAL NORMAL FAILED NORMAL"};
        // An empty fan list is accepted and has no mean to divide, so the ratio stays empty too.
        QTest::newRow("no fan") << "[]" << QStringList{"", "", "", ""};
    }
    void fans()
    {
        QFETCH(QString, fan);
        QFETCH(QStringList, values);
        // Without a pools reply the result depends on the statistics alone.
        const auto record = parse(statsWith(fan, oneChain), {});
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        const QStringList found{shown(record.value(), QStringLiteral("fan1")), shown(record.value(), QStringLiteral("fan4")),
                                shown(record.value(), QStringLiteral("fanr")),
                                shown(record.value(), QStringLiteral("fanstatus"))};
        QCOMPARE(found, values);
    }

    void statisticsMembers_data()
    {
        QTest::addColumn<QString>("stats");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Chains that list no chip temperature are readable; there is just no maximum to show.
        QTest::newRow("chains without chip temperatures")
            << statsWith("[1]", R"([{"sn":"A","temp_chip":[]},{"temp_chip":[]}])") << "tmax" << "";
        // A missing serial does not fail the parse, but it leaves the four-letter text null and
        // not an empty field.
        QTest::newRow("a missing serial gives the text null")
            << statsWith("[1]", R"([{"temp_chip":[1]}])") << "dna" << "null";
        QTest::newRow("a numeric serial in its text form")
            << statsWith("[1]", R"([{"sn":1234,"temp_chip":[1]}])") << "dna" << "1234";
        QTest::newRow("whole ideal rate") << statsWith("[1]", oneChain) << "ghsspd" << "95.00";
        QTest::newRow("5 s rate keeps its fraction") << statsWith("[1]", oneChain) << "ghsmm" << "93000.5";
        // A temperature the reply does not carry is no reading, as one of -273 °C is.
        QTest::newRow("missing ambient temperature")
            << statsReply(R"("elapsed":1,"fan":[],"chain":[{"sn":"A","temp_chip":[1]}],"rate_ideal":1,"rate_5s":1,"rate_avg":1)")
            << "temp" << "";
        // The quoted word and the JSON null of the next row must end alike, as the empty text.
        QTest::newRow("ambient temperature the text null")
            << statsReply(R"("elapsed":1,"ambient_temp":"null","fan":[],"chain":[{"sn":"A","temp_chip":[1]}],)"
                          R"("rate_ideal":1,"rate_5s":1,"rate_avg":1)")
            << "temp" << "";
        QTest::newRow("ambient temperature null")
            << statsReply(R"("elapsed":1,"ambient_temp":null,"fan":[],"chain":[{"sn":"A","temp_chip":[1]}],)"
                          R"("rate_ideal":1,"rate_5s":1,"rate_avg":1)")
            << "temp" << "";
        // Current firmware writes the time in lower case, as a number; "WHEN" counts where
        // both are there.
        QTest::newRow("time as when")
            << statsWith("[1]", oneChain).replace(QStringLiteral(R"("WHEN":"1")"), QStringLiteral(R"("when":1765000001)"))
            << "when" << "1765000001";
        // The text in upper case wins although the number comes first, so the choice goes by key
        // and not by position.
        QTest::newRow("WHEN before when")
            << statsWith("[1]", oneChain).replace(QStringLiteral(R"("WHEN":"1")"), QStringLiteral(R"("when":5,"WHEN":"7")"))
            << "when" << "7";
        // -273 °C and below: a sensor that is not there, which is no reading.
        const QString ambient = QStringLiteral(R"("elapsed":1,"ambient_temp":%1,"fan":[],"chain":[{"sn":"A","temp_chip":[1]}],)"
                                               R"("rate_ideal":1,"rate_5s":1,"rate_avg":1)");
        // The limit itself belongs to the missing sensors: -273 is dropped and -272.5 is kept.
        QTest::newRow("no ambient sensor") << statsReply(ambient.arg(-273)) << "temp" << "";
        QTest::newRow("below -273") << statsReply(ambient.arg(-300.5)) << "temp" << "";
        QTest::newRow("just above -273") << statsReply(ambient.arg(-272.5)) << "temp" << "-272.5";
        // The values left are 70, 80 and 60: the maximum is 80 and the average 210 / 3 = 70. With
        // the two sensor marks counted in, the average would be -67.4.
        const QString someChips = QStringLiteral(R"([{"sn":"A","temp_chip":[-273,70,80]},{"temp_chip":[60,-274]}])");
        QTest::newRow("chips without a sensor: maximum") << statsWith("[1]", someChips) << "tmax" << "80";
        QTest::newRow("chips without a sensor: average") << statsWith("[1]", someChips) << "tavg" << "70";
        QTest::newRow("chips without a sensor: chip maximum") << statsWith("[1]", someChips) << "mtmax" << "80";
        // When every value is dropped, nothing is left to divide by, and the fields are empty as
        // for chains without chips.
        const QString noChips = QStringLiteral(R"([{"sn":"A","temp_chip":[-273,-273]}])");
        QTest::newRow("no chip sensor: maximum") << statsWith("[1]", noChips) << "tmax" << "";
        QTest::newRow("no chip sensor: average") << statsWith("[1]", noChips) << "tavg" << "";
    }
    void statisticsMembers()
    {
        QFETCH(QString, stats);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto record = parse(stats, {});
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(shown(record.value(), field), value);
    }

    // A reply in the current firmware's shape (the time as "when", no ambient temperature)
    // on a farm with a trigger of every temperature condition and a pool trigger: no
    // temperature is compared, nothing fails, and the pool alarm still counts.
    void currentFirmwareUnderTemperatureTriggers()
    {
        // Any number meets at least one of the four conditions against 30, so a single comparison
        // would put a "2" into the alarm text.
        QList<TriggerModel> triggers;
        for (const QString &condition : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            triggers.append(TriggerModel{u"t"_qs + condition, QStringLiteral("farm-2"), QStringLiteral("2"),
                                         QStringLiteral("30"), condition, true});
        // Placed last, so its mark also shows that the evaluation went on past the four
        // temperature triggers.
        triggers.append(TriggerModel{QStringLiteral("tp"), QStringLiteral("farm-2"), QStringLiteral("1"),
                                     QStringLiteral("main"), std::nullopt, true});
        // The miner's users are farm1.w02: the preset's other worker raises the users' mark.
        const PoolModel preset{QStringLiteral("p"), QStringLiteral("main"), QStringLiteral("farm1.w09"),
                               QStringLiteral("stratum+tcp://pool-a.example:3333"),
                               QStringLiteral("stratum+tcp://pool-b.example:3333"),
                               QStringLiteral("stratum+tcp://pool-c.example:3333"), std::nullopt};

        const auto record = parse(parseFixture(QStringLiteral("antminer_current_stats.json")),
                                  parseFixture(QStringLiteral("antminer_pools.json")), triggers, {preset});

        QVERIFY2(record.isOk(), qPrintable(record.error()));
        // QCOMPARE treats a null and an empty QString as equal, but an absent field would show its
        // own text and fail here.
        QCOMPARE(shown(record.value(), QStringLiteral("temp")), QString());
        QCOMPARE(shown(record.value(), QStringLiteral("when")), QStringLiteral("1765432100"));
        // One mark, not two: the preset's addresses agree with the reply and the worker alone
        // differs.
        QCOMPARE(shown(record.value(), QStringLiteral("execType")), QStringLiteral("1"));
        // The worker is the user from the pools reply, not the one the preset names.
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), QStringLiteral("farm1.w02"));
        QCOMPARE(shown(record.value(), QStringLiteral("tmax")), QStringLiteral("71"));
        QCOMPARE(shown(record.value(), QStringLiteral("dna")), QStringLiteral("DVKFIXTURE00A0001"));
    }

    // In most rows one part is broken and the rest is readable, so the row points at the rule that
    // refuses it.
    void unreadableStatisticsDropTheMiner_data()
    {
        QTest::addColumn<QString>("stats");
        // Readable as it stands, even without an ambient temperature, so the rows that put a bad
        // STATUS before it fail because of that STATUS.
        const QString members = QStringLiteral(R"("INFO":{"miner_version":"v1","type":"S19"},"STATS":[{"elapsed":1,)"
                                               R"("fan":[1],"chain":[{"sn":"A","temp_chip":[1]}],"rate_ideal":1,)"
                                               R"("rate_5s":1,"rate_avg":1}])");
        // In upper case the time must be text; the number that is accepted under "when" is refused
        // here.
        QTest::newRow("a numeric WHEN") << R"({"STATUS":{"STATUS":"S","WHEN":1718000000},)" + members + "}";
        QTest::newRow("a numeric STATUS") << R"({"STATUS":{"STATUS":0},)" + members + "}";
        QTest::newRow("STATUS not an object") << R"({"STATUS":[{"STATUS":"S"}],)" + members + "}";
        QTest::newRow("no INFO") << statsReply("").replace(QStringLiteral(R"("INFO":{"miner_version":"v1","type":"S19"},)"), QString());
        QTest::newRow("numeric type") << statsWith("[1]", oneChain).replace(QStringLiteral(R"("S19")"), QStringLiteral("19"));
        QTest::newRow("empty STATS") << R"({"STATUS":{},"INFO":{},"STATS":[]})";
        // At least one chain is required, while an empty fan list or an empty chip list within a
        // chain is accepted.
        QTest::newRow("empty chain list") << statsWith("[1]", "[]");
        QTest::newRow("no chain list") << statsReply(R"("fan":[1],"rate_ideal":1,"rate_5s":1,"rate_avg":1)");
        QTest::newRow("no fan list") << statsReply(R"("chain":[{"sn":"A","temp_chip":[1]}],"rate_ideal":1,"rate_5s":1,"rate_avg":1)");
        // Chip temperatures must be whole numbers; the ambient temperature may have a fraction, as
        // -272.5 above.
        QTest::newRow("chip temperature with a fraction") << statsWith("[1]", R"([{"sn":"A","temp_chip":[60.5]}])");
        QTest::newRow("chip temperature as text") << statsWith("[1]", R"([{"sn":"A","temp_chip":["60"]}])");
        QTest::newRow("fan speed as text") << statsWith(R"(["6000"])", oneChain);
        // This is 2^64 - 1: it fits an unsigned 64-bit number, but the signed limit is
        // 9223372036854775807.
        QTest::newRow("fan speed beyond a 64-bit whole number") << statsWith("[18446744073709551615]", oneChain);
        // A number in quotes is not converted, for a rate as little as for a fan speed or a chip
        // temperature.
        QTest::newRow("rate as text") << statsWith("[1]", oneChain, R"("rate_ideal":"95000","rate_5s":1,"rate_avg":1)");
        QTest::newRow("no average rate") << statsWith("[1]", oneChain, R"("rate_ideal":1,"rate_5s":1)");
        QTest::newRow("5 s rate as text") << statsWith("[1]", oneChain, R"("rate_ideal":1,"rate_5s":"1","rate_avg":1)");
        QTest::newRow("not JSON") << "STATUS=S,When=1|";
        QTest::newRow("empty") << "";
        // Cuts off the closing brackets and the last two digits of the average rate, so the text
        // ends within a number.
        QTest::newRow("truncated") << statsWith("[1]", oneChain).chopped(5);
        // The classic shape of this API, which the program does not read: "STATUS" a list,
        // "STATS" a list whose first object describes the firmware.
        QTest::newRow("classic shape") << parseFixture(QStringLiteral("antminer_classic_stats_json.txt"));
        // The same shape with the comma between two objects missing, which already makes it
        // invalid JSON.
        QTest::newRow("classic shape with bmminer's }{") << parseFixture(QStringLiteral("antminer_classic_stats.txt"));
    }
    void unreadableStatisticsDropTheMiner()
    {
        QFETCH(QString, stats);
        // The pools reply is a good one, so it cannot be the cause of the failure, and it cannot
        // rescue the miner either.
        const auto record = parse(stats, parseFixture(QStringLiteral("antminer_pools.json")));
        QVERIFY(!record.isOk());
        QVERIFY(!record.error().isEmpty());
    }

    void poolsReplyFailuresKeepWhatWasFilled()
    {
        // Two entries: pools 1 and 2 are filled, pool 3 and user 3 stay absent.
        const QString twoPools = QStringLiteral(
            R"({"POOLS":[{"url":"a","user":"w","accepted":1,"rejected":0,"stale":0,"lstime":"0"},)"
            R"({"url":"b","user":"w","accepted":2,"rejected":0,"stale":0,"lstime":"1"}]})");
        // No trigger is passed, so this first part looks at the filled fields alone.
        const auto record = parse(statsWith("[1]", oneChain), twoPools);
        QVERIFY(record.isOk());
        QCOMPARE(shown(record.value(), QStringLiteral("pool2Url")), QStringLiteral("b"));
        QCOMPARE(shown(record.value(), QStringLiteral("pool2StratumActive")), QStringLiteral("1"));
        // Pool 3 has no value at all, in contrast to the missing fourth fan, which gives an empty
        // text.
        QCOMPARE(shown(record.value(), QStringLiteral("pool3Url")), absent);
        QCOMPARE(shown(record.value(), QStringLiteral("pool3StratumActive")), absent);
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), QStringLiteral("w"));

        // Under a pool trigger the pool not listed is a mismatch of user and address, and the
        // temperature trigger before it keeps its mark.
        const TriggerModel temperature{QStringLiteral("t0"), QStringLiteral("farm-2"), QStringLiteral("2"),
                                       QStringLiteral("20"), QStringLiteral("1"), true};
        const TriggerModel trigger{QStringLiteral("t"), QStringLiteral("farm-2"), QStringLiteral("1"), QStringLiteral("main"),
                                   std::nullopt, true};
        // Worker and first two addresses agree with the reply, so both pool marks can come only
        // from the third pool, which is not listed.
        const PoolModel preset{QStringLiteral("p"), QStringLiteral("main"), QStringLiteral("w"), QStringLiteral("a"),
                               QStringLiteral("b"), QStringLiteral("c"), std::nullopt};
        // Traced: 25 > 20 gives "2", the missing third user gives "1" and the missing third
        // address "1", together "211".
        const auto alarmed = parse(statsWith("[1]", oneChain), twoPools, {temperature, trigger}, {preset});
        QVERIFY(alarmed.isOk());
        QCOMPARE(shown(alarmed.value(), QStringLiteral("execType")), QStringLiteral("211"));
        // The worker comes from the users that were listed; the missing third one does not clear
        // it.
        QCOMPARE(shown(alarmed.value(), QStringLiteral("worker")), QStringLiteral("w"));
        // No pools reply: the pool trigger adds nothing, the temperature mark stays.
        const auto unlisted = parse(statsWith("[1]", oneChain), {}, {temperature, trigger}, {preset});
        QVERIFY(unlisted.isOk());
        // With the same triggers and preset the two pool marks are gone, because there is no list
        // to compare.
        QCOMPARE(shown(unlisted.value(), QStringLiteral("execType")), QStringLiteral("2"));
        QCOMPARE(shown(unlisted.value(), QStringLiteral("worker")), absent);

        // A failure inside an entry keeps the fields before it, the user included.
        const QString badStale = QStringLiteral(R"({"POOLS":[{"url":"a","user":"u","accepted":1,"rejected":0,"stale":[0]}]})");
        // The list under "stale" cannot be read as a value, and the fields after it are not
        // filled.
        const auto partial = parse(statsWith("[1]", oneChain), badStale);
        QVERIFY(partial.isOk());
        QCOMPARE(shown(partial.value(), QStringLiteral("pool1Accepted")), QStringLiteral("1"));
        QCOMPARE(shown(partial.value(), QStringLiteral("pool1Stale")), absent);
        // The stratum field is set after the counters, so a failure at the stale count leaves it
        // absent.
        QCOMPARE(shown(partial.value(), QStringLiteral("pool1StratumActive")), absent);
        QCOMPARE(shown(partial.value(), QStringLiteral("worker")), QStringLiteral("u"));
    }

    // The quick read of plain replies and the general reader give the same record, field by
    // field, and the same failure text.
    void bothReadersGiveTheSameRecord_data()
    {
        // Rows for readable and for refused replies stand side by side, since the two readers must
        // also agree on what they refuse and in which words.
        QTest::addColumn<QString>("stats");
        QTest::addColumn<QString>("pools");
        const QString stats = parseFixture(QStringLiteral("antminer_stats.json"));
        const QString pools = parseFixture(QStringLiteral("antminer_pools.json"));
        // Holds number forms in which two readers could easily differ: a fraction, a negative
        // count, an exponent and a null.
        const QString twoPools = QStringLiteral(R"({"POOLS":[{"url":"a","user":"w","accepted":1,"rejected":0,"stale":0,)"
                                                R"("lstime":"0"},{"url":"b","user":"w","accepted":2.5,"rejected":-1,)"
                                                R"("stale":1e3,"lstime":null}]})");
        QTest::newRow("whole replies") << stats << pools;
        QTest::newRow("pools reply with two entries") << stats << twoPools;
        // The entry is a list where an object is expected; the statistics are good, so this goes
        // through the pools failure path.
        QTest::newRow("pool entry not an object") << stats << R"({"POOLS":[[]]})";
        QTest::newRow("pool member of the wrong kind") << stats << R"({"POOLS":[{"url":"a","user":"u","accepted":{}}]})";
        QTest::newRow("serial as number, no ambient temperature")
            << statsReply(R"("elapsed":1.5,"fan":[0,18446744073709551615],"chain":[{"sn":-0,"temp_chip":[-3,0]}],)"
                          R"("rate_ideal":-0.0,"rate_5s":1E-05,"rate_avg":18446744073709551616)")
            << pools;
        // The first STATUS is the number 7, which is not an object; a reader that kept the first
        // of two equal keys would end differently.
        QTest::newRow("equal keys: the last counts")
            << statsWith("[1]", oneChain).replace(QStringLiteral(R"({"STATUS":)"), QStringLiteral(R"({"STATUS":7,"STATUS":)"))
            << pools;
        QTest::newRow("numeric WHEN")
            << statsWith("[1]", oneChain).replace(QStringLiteral(R"("WHEN":"1")"), QStringLiteral(R"("WHEN":1)")) << pools;
        QTest::newRow("no INFO") << statsReply("").replace(QStringLiteral(R"("INFO":{"miner_version":"v1","type":"S19"},)"), QString())
                                 << pools;
        QTest::newRow("STATS entry a list") << R"({"STATUS":{},"INFO":{},"STATS":[[]]})" << pools;
        // The first chain is good, so the wrong kind turns up only in the middle of the list.
        QTest::newRow("chain entry a number") << statsWith("[1]", R"([{"sn":"A","temp_chip":[1]},2])") << pools;
        QTest::newRow("chip temperature with a fraction") << statsWith("[1]", R"([{"sn":"A","temp_chip":[60.5]}])") << pools;
        QTest::newRow("chip temperature as a list") << statsWith("[1]", R"([{"sn":"A","temp_chip":[[60]]}])") << pools;
        // This is 2^64, one beyond even the unsigned range, and the next row is one below the
        // lowest signed 64-bit number: both ends of the range need the same outcome.
        QTest::newRow("fan beyond 64 bits") << statsWith("[18446744073709551616]", oneChain) << pools;
        QTest::newRow("negative fan beyond 64 bits") << statsWith("[-9223372036854775809]", oneChain) << pools;
        QTest::newRow("serial as a list") << statsWith("[1]", R"([{"sn":[],"temp_chip":[1]}])") << pools;
        QTest::newRow("rate as a flag") << statsWith("[1]", oneChain, R"("rate_ideal":true,"rate_5s":1,"rate_avg":1)") << pools;
        QTest::newRow("5 s rate null") << statsWith("[1]", oneChain, R"("rate_ideal":1,"rate_5s":null,"rate_avg":1)") << pools;
        // A bare number is valid JSON but has no members to look up.
        QTest::newRow("a scalar reply") << "12" << pools;
    }
    void bothReadersGiveTheSameRecord()
    {
        QFETCH(QString, stats);
        QFETCH(QString, pools);
        FlatJson flat;
        // A precondition of the comparison: if the flat reader refused a reply, both calls below
        // could end in the general reader and the test would compare it with itself.
        QVERIFY2(flat.read(stats) && flat.read(pools), "the row's replies are plain");
        const TriggerModel trigger{QStringLiteral("t"), QStringLiteral("farm-2"), QStringLiteral("1"), QStringLiteral("main"),
                                   std::nullopt, true};
        const PoolModel preset{QStringLiteral("p"), QStringLiteral("main"), QStringLiteral("w"), QStringLiteral("a"),
                               QStringLiteral("b"), QStringLiteral("c"), std::nullopt};
        // The pool trigger and preset are passed so that execType is compared as well, not just
        // the fields copied from the replies.
        const auto quick = parse(stats, pools, {trigger}, {preset});
        const auto general = parse(forTheGeneralReader(stats), forTheGeneralReader(pools), {trigger}, {preset});
        QCOMPARE(quick.isOk(), general.isOk());
        if (!quick.isOk()) {
            // The texts must be equal in full, so the added byte order mark may not show up in a
            // message.
            QCOMPARE(quick.error(), general.error());
            // A failed result has no record, so the field comparison must not be reached.
            return;
        }
        // Goes through the model's field table, so a field added there is compared without a
        // change here.
        for (const MachineLogModel::Field &field : MachineLogModel::fields()) {
            // updateAt is left out of the comparison. The field name is added on both sides so
            // that a mismatch reports which field it is.
            if (field.name != QLatin1String("updateAt"))
                QCOMPARE(shown(quick.value(), field.name) + u'=' + field.name,
                         shown(general.value(), field.name) + u'=' + field.name);
        }
    }

    // The record is still a success: a miner that answers with statistics alone is kept.
    void noPoolsReplyLeavesPoolsAndWorkerEmpty()
    {
        const auto record = parse(statsWith("[1]", oneChain), {});
        QVERIFY(record.isOk());
        QCOMPARE(shown(record.value(), QStringLiteral("pool1Url")), absent);
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), absent);
        // Not absent like the two fields above: the alarm text is filled in even when there is
        // nothing to raise.
        QCOMPARE(shown(record.value(), QStringLiteral("execType")), QString());
    }
};

// Runs with a core application and no GUI; the moc output below belongs to the test class defined
// in this source file.
QTEST_GUILESS_MAIN(TestAntminerReplyParser)
#include "TestAntminerReplyParser.moc"
