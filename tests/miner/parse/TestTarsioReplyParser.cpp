/*
 * Checks how parseTarsioData turns the texts one miner answered into a MachineLogModel. The
 * helpers hand it a statistics fixture that parses, so a case varies just the version, pools or
 * network text, and small builders write the pools JSON. Fields are read back by name through
 * shown(), which keeps a null field apart from an empty text. Later tests add triggers and pool
 * presets and compare the alarm marks in execType with the worker that was read. The tests share
 * constants but no changing state, so they can run in any order.
 */
#include <QTest>

#include "miner/parse/ParseTestData.h"
#include "miner/parse/TarsioReplyParser.h"

namespace {

// Stands in the tables for a null field. An expected "" means the parser stored an empty text,
// which is a different outcome, as the mask in the two-spaces row of networkStep shows.
const QString absent = QStringLiteral("<absent>");

// Looks the field up by name, then turns its value into text, so numbers and texts can share one
// column type in the tables.
QString shown(const MachineLogModel &record, const QString &name)
{
    const MachineLogModel::Field *field = MachineLogModel::field(name);
    // A misspelt field name ends the whole run here. Returned as absent instead, it would let rows
    // that expect a null field pass.
    if (field == nullptr)
        qFatal("no field %s", qPrintable(name));
    const QVariant value = record.value(*field);
    return value.isNull() ? absent : value.toString();
}

// Gives a new copy of the reply, so a caller can edit its own text. On its own this fixture yields
// the type "2957" and an ambient temperature of 29, which several expectations below rest on.
QString statistics()
{
    return parseFixture(QStringLiteral("tarsio_estats.txt"));
}

// Parses with a fixed address and farm. The triggers below carry the same "farm-1", so change both
// together.
Result<MachineLogModel> parse(const QString &version, const QString &pools, const QString &network,
                              const QList<TriggerModel> &triggers = {}, const QList<PoolModel> &presets = {})
{
    // The replies go in by position: statistics, version, pools, network, then the machine type.
    // Swapping two of them would hand a text to the wrong step.
    return TarsioReplyParser::parseTarsioData({statistics(), version, pools, network, QStringLiteral("tarsio")},
                                              QStringLiteral("127.0.0.20"), QStringLiteral("farm-1"), triggers,
                                              presets);
}

// The members are pasted in as raw JSON after a comma, so pass at least one, or the entry is not
// valid JSON. The number also makes the address: pool(0, "User":"a") gives POOL 0, URL u0 and User
// a.
QString pool(int number, const QString &members)
{
    return QStringLiteral(R"({"POOL":%1,"URL":"u%1",%2})").arg(number).arg(members);
}

// An entry in the shape the maker's units list their pools in.
QString listedPool(int number, const QString &url, const QString &user)
{
    // Pool 0 is written as the one in use, with 812 accepted shares and an active stratum; the
    // others get 0 and false. User and flag go into one arg() call, so a percent sign in the user
    // name is not taken for the next placeholder. The spelling of "Has Stratum":true matters too,
    // because a row further down replaces exactly that text.
    return QStringLiteral(R"({"POOL":%1,"URL":"%2","Status":"Alive","Priority":%1,"Quota":1,"Long Poll":"N",)"
                          R"("Getworks":%3,"Accepted":%4,"Rejected":0,"Works":0,"Discarded":3,"Stale":0,)"
                          R"("Get Failures":0,"Remote Failures":0,"User":"%5","Last Share Time":0,)"
                          R"("Has Stratum":true,"Stratum Active":%6,"Stratum URL":"","Best Share":0})")
        .arg(number)
        .arg(url)
        .arg(40 + number)
        .arg(number == 0 ? 812 : 0)
        .arg(user, number == 0 ? QStringLiteral("true") : QStringLiteral("false"));
}

// An empty list gives {"POOLS":[]}, a readable reply that lists nothing. The alarm rows treat that
// differently from a reply that is not there.
QString poolsReply(const QStringList &entries)
{
    return QStringLiteral(R"({"POOLS":[)") + entries.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// A trigger of type "1" compares pools. Its text "main" is the name of mainPreset, and it has no
// condition because nothing is measured.
const TriggerModel poolTrigger{QStringLiteral("t1"), QStringLiteral("farm-1"), QStringLiteral("1"),
                               QStringLiteral("main"), std::nullopt, true};
// Expects user w on u0, u1 and u2, the addresses pool() writes for the numbers 0 to 2. Entries
// built with "User":"w" therefore match it fully.
const PoolModel mainPreset{QStringLiteral("p1"), QStringLiteral("main"), QStringLiteral("w"),
                           QStringLiteral("u0"), QStringLiteral("u1"), QStringLiteral("u2"), std::nullopt};

} // namespace

// Qt Test pairs the slots by name: it calls the one ending in _data first to fill the table, then
// the test itself once per row.
class TestTarsioReplyParser : public QObject
{
    Q_OBJECT

private slots:
    // The same four fixtures are parsed again for each row, and one field is compared, so a
    // failing row names the field that went wrong.
    void buildsTheRecordFromFourReplies_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Address and farm come from the arguments of the call, not from a reply.
        QTest::newRow("address") << "ip" << "127.0.0.20";
        QTest::newRow("farm") << "placeId" << "farm-1";
        QTest::newRow("machine type label") << "machineType" << "Tarsio";
        QTest::newRow("statistics") << "dna" << "020100003a5c1d2e";
        // The version reply wins over the statistics here: without it the type would be "2957".
        QTest::newRow("model from the version reply") << "type" << "T10-Pro";
        QTest::newRow("cgminer") << "cgminer" << "4.11.1";
        QTest::newRow("mac") << "mac" << "b4a2eb000001";
        QTest::newRow("upapi") << "upapi" << "2";
        QTest::newRow("pool 1 url") << "pool1Url" << "stratum+tcp://pool-a.example:3333";
        QTest::newRow("pool 3 url") << "pool3Url" << "stratum+tcp://pool-c.example:3333";
        // A count has to come out as plain digits, not in a form such as 4.512e+03.
        QTest::newRow("accepted as digits") << "pool1Accepted" << "4512";
        QTest::newRow("stale") << "pool1Stale" << "2";
        QTest::newRow("last share time") << "pool1LastShareTime" << "1718000000";
        // The boolean is stored as 1 or 0. An entry without the flag counts as 0, as the pool 3
        // row below shows, while a pool that is not listed at all leaves the field null.
        QTest::newRow("stratum active") << "pool1StratumActive" << "1";
        QTest::newRow("stratum inactive") << "pool2StratumActive" << "0";
        QTest::newRow("stratum flag absent") << "pool3StratumActive" << "0";
        QTest::newRow("address mode") << "ipProtocol" << "dhcp";
        QTest::newRow("mask") << "mask" << "255.255.255.0";
        QTest::newRow("gateway") << "gateway" << "10.0.0.1";
        QTest::newRow("worker from pool 0") << "worker" << "farm1.w01";
        // With no trigger given, execType is set to an empty text. A null field would read as
        // "<absent>" and fail this row.
        QTest::newRow("no trigger, no alarm") << "execType" << "";
    }
    void buildsTheRecordFromFourReplies()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto record = parse(parseFixture(QStringLiteral("tarsio_version.json")),
                                  parseFixture(QStringLiteral("tarsio_pools.json")),
                                  parseFixture(QStringLiteral("tarsio_network.txt")));
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(shown(record.value(), field), value);
    }

    // Tells two outcomes apart: a version entry that is read replaces the type even when it has
    // none to give, while one that cannot be read leaves "2957" from the statistics and still
    // yields a record.
    void versionStep_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cgminer");
        // The entry is read, so the missing MODEL clears "2957" to null while the cgminer version
        // is still copied.
        QTest::newRow("no MODEL empties the type") << R"({"VERSION":[{"CGMiner":"4.9"}]})" << absent << "4.9";
        // The step copies everything or nothing. API is a number, so the readable "4.9" and "T10"
        // are dropped as well.
        QTest::newRow("a number member copies nothing")
            << R"({"VERSION":[{"CGMiner":"4.9","MODEL":"T10","API":3.7}]})" << "2957" << absent;
        QTest::newRow("only the first entry") << R"({"VERSION":[{"MODEL":"A"},{"MODEL":"B"}]})" << "A" << absent;
        QTest::newRow("empty list") << R"({"VERSION":[]})" << "2957" << absent;
        QTest::newRow("entry not an object") << R"({"VERSION":["T10"]})" << "2957" << absent;
        QTest::newRow("not JSON") << "VERSION=1" << "2957" << absent;
        QTest::newRow("no reply") << "" << "2957" << absent;
    }
    void versionStep()
    {
        QFETCH(QString, version);
        QFETCH(QString, type);
        QFETCH(QString, cgminer);
        // Empty pools and network texts keep those steps out of the result, and the record must
        // still be ok.
        const auto record = parse(version, {}, {});
        QVERIFY(record.isOk());
        QCOMPARE(shown(record.value(), QStringLiteral("type")), type);
        QCOMPARE(shown(record.value(), QStringLiteral("cgminer")), cgminer);
    }

    // POOL counts from 0 and the record's fields from 1, so entry 0 fills pool1Url and
    // pool1StratumActive. The worker is taken from entry 0 as well.
    void poolsStep_data()
    {
        QTest::addColumn<QString>("pools");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QString>("stratum1");
        // A missing User becomes the four-letter text "null", not a null field. The absent marker
        // would not match here.
        QTest::newRow("entry without User gives the text null")
            << poolsReply({pool(0, R"("Accepted":1)")}) << QStringList{"u0", absent, absent} << "null" << "0";
        // Entry 2 comes first in the list, yet it fills pool3Url, and the worker is still "a" from
        // the entry numbered 0.
        QTest::newRow("entries found by POOL, not by position")
            << poolsReply({pool(2, R"("User":"c")"), pool(0, R"("User":"a","Stratum Active":true)")})
            << QStringList{"u0", absent, "u2"} << "a" << "1";
        // Both entries are number 0, so the second replaces user and address. Its object names URL
        // twice, first u0 and then x, and the later member counts.
        QTest::newRow("a later entry overwrites")
            << poolsReply({pool(0, R"("User":"a")"), pool(0, R"("User":"b","URL":"x")")})
            << QStringList{"x", absent, absent} << "b" << "0";
        // Number 3 has no place in the record, so its user must not become the worker either.
        QTest::newRow("other numbers are skipped")
            << poolsReply({pool(3, R"("User":"z")")}) << QStringList{absent, absent, absent} << absent << absent;
        // Entry 1 is dropped whole, even its valid URL u1, and entry 2 behind it is not read. What
        // entry 0 stored before that stays.
        QTest::newRow("a flag that is not a boolean stops at its entry")
            << poolsReply({pool(0, R"("User":"a")"), pool(1, R"("User":"b","Has Stratum":"Y")"), pool(2, R"("User":"c")")})
            << QStringList{"u0", absent, absent} << "a" << "0";
        // The text "1" is accepted as the number 1 and fills pool2Url. No entry 0 exists, so
        // worker and pool 1's flag stay null.
        QTest::newRow("POOL given as text") << poolsReply({QStringLiteral(R"({"POOL":"1","URL":"t"})")})
                                            << QStringList{absent, "t", absent} << absent << absent;
        QTest::newRow("not JSON") << "POOLS=0" << QStringList{absent, absent, absent} << absent << absent;
        QTest::newRow("no POOLS list") << R"({"POOLS":{}})" << QStringList{absent, absent, absent} << absent << absent;
        QTest::newRow("no reply") << "" << QStringList{absent, absent, absent} << absent << absent;
    }
    void poolsStep()
    {
        QFETCH(QString, pools);
        QFETCH(QStringList, urls);
        QFETCH(QString, worker);
        QFETCH(QString, stratum1);
        const auto record = parse({}, pools, {});
        QVERIFY(record.isOk());
        const QStringList found{shown(record.value(), QStringLiteral("pool1Url")),
                                shown(record.value(), QStringLiteral("pool2Url")),
                                shown(record.value(), QStringLiteral("pool3Url"))};
        QCOMPARE(found, urls);
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), worker);
        QCOMPARE(shown(record.value(), QStringLiteral("pool1StratumActive")), stratum1);
    }

    // The value in IP[...] is split at single spaces. Word 1 is the mode, word 3 the mask and word
    // 4 the gateway; word 2 is the unit's own address and is not compared here.
    void networkStep_data()
    {
        QTest::addColumn<QString>("network");
        QTest::addColumn<QStringList>("values"); // ipProtocol, mask, gateway
        QTest::newRow("words 1, 3 and 4") << "x|IP[static 10.0.0.5 255.255.0.0 10.0.0.1 8.8.8.8]"
                                          << QStringList{"static", "255.255.0.0", "10.0.0.1"};
        QTest::newRow("three words leave the gateway") << "IP[dhcp 10.0.0.5 255.255.255.0]"
                                                       << QStringList{"dhcp", "255.255.255.0", absent};
        QTest::newRow("one word") << "IP[dhcp]" << QStringList{"dhcp", absent, absent};
        // The empty text between the two spaces counts as word 3. The gateway therefore stays word
        // 4, and the mask is empty instead of null.
        QTest::newRow("two spaces give an empty word") << "IP[static 10.0.0.5  10.0.0.1]"
                                                       << QStringList{"static", "", "10.0.0.1"};
        // IP[] has no value and is passed over. The second item then gives dhcp, b and c as its
        // words 1, 3 and 4.
        QTest::newRow("first IP item with a value") << "IP[] IP[dhcp a b c]" << QStringList{"dhcp", "b", "c"};
        QTest::newRow("no IP item") << "STATUS=S|" << QStringList{absent, absent, absent};
        QTest::newRow("no reply") << "" << QStringList{absent, absent, absent};
    }
    void networkStep()
    {
        QFETCH(QString, network);
        QFETCH(QStringList, values);
        const auto record = parse({}, {}, network);
        QVERIFY(record.isOk());
        const QStringList found{shown(record.value(), QStringLiteral("ipProtocol")),
                                shown(record.value(), QStringLiteral("mask")),
                                shown(record.value(), QStringLiteral("gateway"))};
        QCOMPARE(found, values);
    }

    // Runs the pool trigger twice, first on pools equal to the preset and then with one user
    // changed, so that the change alone explains the mark.
    void alarmOfThePoolsReply()
    {
        const QString allPools = poolsReply({pool(0, R"("User":"w")"), pool(1, R"("User":"w")"), pool(2, R"("User":"w")")});
        const auto clean = parse({}, allPools, {}, {poolTrigger}, {mainPreset});
        QVERIFY(clean.isOk());
        // QString() compares equal to an empty text but not to "<absent>", so the field must have
        // been set.
        QCOMPARE(shown(clean.value(), QStringLiteral("execType")), QString());
        QCOMPARE(shown(clean.value(), QStringLiteral("worker")), QStringLiteral("w"));

        // The addresses still match, and w.10x0x0x20 does not count as the preset's w. That gives
        // a single "1", and the worker shown is the unit's own user, not the one from the preset.
        const QString otherUser = poolsReply({pool(0, R"("User":"w.10x0x0x20")"), pool(1, R"("User":"w")"),
                                              pool(2, R"("User":"w")")});
        const auto changed = parse({}, otherUser, {}, {poolTrigger}, {mainPreset});
        QVERIFY(changed.isOk());
        QCOMPARE(shown(changed.value(), QStringLiteral("execType")), QStringLiteral("1"));
        QCOMPARE(shown(changed.value(), QStringLiteral("worker")), QStringLiteral("w.10x0x0x20"));
    }

    // The unit reports Temp[29]: four temperature triggers mark it "22". Whatever it lists of
    // its pools, or when its pools reply is missing or cannot be read, the temperature marks
    // and the worker stay; only a reply read adds the pool trigger's marks, a pool it does
    // not list counting as a mismatch.
    void poolTriggerOnWhatTheUnitLists_data()
    {
        // The alarm column is "22" from the temperature triggers plus what the pool trigger adds.
        // The rows show one 1 for a wrong address under the right user, and two when address and
        // user both differ.
        QTest::addColumn<QString>("pools");
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<QString>("worker");

        const QString a = QStringLiteral("stratum+tcp://pool-a.example:3333");
        const QString b = QStringLiteral("stratum+tcp://pool-b.example:3333");
        const QString c = QStringLiteral("stratum+tcp://pool-c.example:3333");
        const QString foreign = QStringLiteral("stratum+tcp://elsewhere.example:4444");
        const QString w = QStringLiteral("farm1.w07");

        QTest::newRow("three pools as the preset")
            << poolsReply({listedPool(0, a, w), listedPool(1, b, w), listedPool(2, c, w)}) << "22" << w;
        // Pool 2 has a foreign address but the right user, which adds a single 1.
        QTest::newRow("three pools, the last one foreign")
            << poolsReply({listedPool(0, a, w), listedPool(1, b, w), listedPool(2, foreign, w)}) << "221" << w;
        // The unlisted third pool has neither the address nor the user of the preset, so two marks
        // are added.
        QTest::newRow("two pools") << poolsReply({listedPool(0, a, w), listedPool(1, b, w)}) << "2211" << w;
        // One foreign pool and two missing ones still add just two marks: the number does not grow
        // with the number of pools that differ.
        QTest::newRow("one foreign pool") << poolsReply({listedPool(0, foreign, QStringLiteral("other.1"))}) << "2211"
                                          << "other.1";
        QTest::newRow("no pool at all") << poolsReply({}) << "2211" << absent;
        // Nothing was read here, so the pools are not compared. The row above did read an empty
        // list, and that counts as a mismatch.
        QTest::newRow("no pools reply") << QString() << "22" << absent;
        // Cutting nine characters ends the text inside the name "Best Share". The whole reply then
        // fails to parse, so even the user of the intact first entry is lost and the worker is
        // null.
        QTest::newRow("pools reply cut short") << poolsReply({listedPool(0, a, w), listedPool(1, b, w)}).chopped(9)
                                               << "22" << absent;
        // Read up to a broken entry: the first user stays the worker, the pools are not compared.
        QTest::newRow("pools reply broken in its second entry")
            << poolsReply({listedPool(0, a, w), listedPool(1, b, w).replace(QStringLiteral(R"("Has Stratum":true)"),
                                                                          QStringLiteral(R"("Has Stratum":"Y")"))})
            << "22" << w;
    }
    void poolTriggerOnWhatTheUnitLists()
    {
        QFETCH(QString, pools);
        QFETCH(QString, alarm);
        QFETCH(QString, worker);
        // The "22" of each row rests on this reading. If the fixture changes, the test stops here
        // instead of at a puzzling alarm text.
        QVERIFY(statistics().contains(QStringLiteral(" Temp[29] ")));
        QList<TriggerModel> triggers;
        // The limit is 25 and the reading 29. Condition 1 (greater) and condition 4 (not equal)
        // hold, while 2 (less) and 3 (equal) do not, so two triggers fire and give "22".
        for (const QString &condition : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            triggers.append(TriggerModel{u"t"_qs + condition, QStringLiteral("farm-1"), QStringLiteral("2"),
                                         QStringLiteral("25"), condition, true});
        triggers.append(TriggerModel{QStringLiteral("tp"), QStringLiteral("farm-1"), QStringLiteral("1"),
                                     QStringLiteral("farm1"), std::nullopt, true});
        // Repeats the addresses a, b and c and the user w of the data function. Change them
        // together, or the matching row will start to raise marks.
        const PoolModel preset{QStringLiteral("p"), QStringLiteral("farm1"), QStringLiteral("farm1.w07"),
                               QStringLiteral("stratum+tcp://pool-a.example:3333"),
                               QStringLiteral("stratum+tcp://pool-b.example:3333"),
                               QStringLiteral("stratum+tcp://pool-c.example:3333"), std::nullopt};

        const auto record = parse({}, pools, {}, triggers, {preset});

        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(shown(record.value(), QStringLiteral("temp")), QStringLiteral("29"));
        QCOMPARE(shown(record.value(), QStringLiteral("execType")), alarm);
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), worker);
    }

    // A unit without an inlet sensor reports ITemp[-273] and no Temp item: it has no ambient
    // temperature, so no temperature trigger fires on it, whichever way it compares, and the
    // record keeps its worker.
    void unitWithoutAnInletSensorHasNoAmbientTemperature_data()
    {
        // The limits are picked so that a reading of -273 would satisfy each comparison: it is
        // below 40, above -300, equal to -273 and not equal to 40. Treating it as a temperature
        // fails every row.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("limit");
        QTest::newRow("less than 40") << "2" << "40";
        QTest::newRow("greater than -300") << "1" << "-300";
        QTest::newRow("equal to -273") << "3" << "-273";
        QTest::newRow("not equal to 40") << "4" << "40";
    }
    void unitWithoutAnInletSensorHasNoAmbientTemperature()
    {
        QFETCH(QString, condition);
        QFETCH(QString, limit);
        QString reply = statistics();
        // replace() says nothing when it finds no match, so the text is checked first. Otherwise
        // the unit would keep its 29 degrees.
        QVERIFY(reply.contains(QStringLiteral(" Temp[29] ")));
        // "ITemp[-273]" contains "Temp[-273]", so a search that ignores where the item name starts
        // would still find a temperature.
        reply.replace(QStringLiteral(" Temp[29] "), QStringLiteral(" ITemp[-273] "));
        const TriggerModel temperature{QStringLiteral("t2"), QStringLiteral("farm-1"), QStringLiteral("2"), limit,
                                       condition, true};
        const QString allPools = poolsReply({pool(0, R"("User":"w")"), pool(1, R"("User":"w")"), pool(2, R"("User":"w")")});
        // Calls the parser directly, because parse() puts in the unedited statistics.
        const auto record = TarsioReplyParser::parseTarsioData({reply, {}, allPools, {}, QStringLiteral("tarsio")},
                                                               QStringLiteral("127.0.0.20"), QStringLiteral("farm-1"),
                                                               {temperature}, {});
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        // The temperature is an empty text, not null, and the other readings of the same reply,
        // such as tmax, are kept.
        QCOMPARE(shown(record.value(), QStringLiteral("temp")), QString());
        QCOMPARE(shown(record.value(), QStringLiteral("tmax")), QStringLiteral("81"));
        QCOMPARE(shown(record.value(), QStringLiteral("execType")), QString());
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), QStringLiteral("w"));
    }

    // The statistics are the one reply a record cannot do without. The version reply here is
    // readable, yet the result is an error that names the missing GHSspd item.
    void unreadableStatisticsDropTheMiner()
    {
        const auto record = TarsioReplyParser::parseTarsioData(
            {QStringLiteral("STATUS=S|GHSavg[1]"), parseFixture(QStringLiteral("tarsio_version.json")), {}, {},
             QStringLiteral("tarsio")},
            QStringLiteral("127.0.0.20"), QStringLiteral("farm-1"), {}, {});
        QVERIFY(!record.isOk());
        QVERIFY(record.error().contains(QStringLiteral("GHSspd")));
    }

    // The list holds just the statistics, so the parser must not expect five entries. The record
    // has the type from the statistics and no worker.
    void missingRepliesCountAsEmpty()
    {
        const auto record = TarsioReplyParser::parseTarsioData({statistics()}, QStringLiteral("127.0.0.20"),
                                                               QStringLiteral("farm-1"), {}, {});
        QVERIFY(record.isOk());
        QCOMPARE(shown(record.value(), QStringLiteral("type")), QStringLiteral("2957"));
        QCOMPARE(shown(record.value(), QStringLiteral("worker")), absent);
    }
};

// Supplies main() with an application object that needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTarsioReplyParser)
#include "TestTarsioReplyParser.moc"
