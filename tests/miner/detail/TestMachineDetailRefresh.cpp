/*
 * Starts refreshes of one stored row against a fake farm with two miners on loopback, miner 0 of
 * the maker's family and miner 1 an Antminer. A test shapes a miner's state or behaviour, runs the
 * refresh to its callback, then compares the commands in that miner's journal with the statistics
 * text and the record in the reply. The road in the request decides which commands go out. The
 * farm is started once and shared, so its miners are put back to their defaults before each test.
 */
#include "core/util/Timeouts.h"
#include "miner/detail/MachineDetailRefresh.h"
#include "miner/parse/ParseTestData.h"
#include "support/FakeFarm.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

const QString kBase = QStringLiteral("127.130.0.1");
const QString kDeadAddress = QStringLiteral("127.130.9.1"); // nothing listens here

// The row as it stood before the refresh. An empty machineType leaves the field unset instead of
// storing an empty label, so the case of a row without a label can be tested.
MachineLogModel storedRow(const QString &ip, const QString &machineType)
{
    MachineLogModel row;
    row.id = 42;
    row.placeId = QStringLiteral("farm-a");
    row.ip = ip;
    if (!machineType.isEmpty())
        row.machineType = machineType;
    // A value that no fake miner reports, so a record that merely kept the stored dna would fail
    // the checks on it.
    row.dna = QStringLiteral("stale-dna");
    return row;
}

// Runs one refresh to its end on this thread's event loop.
std::optional<MachineDetailReply> refresh(const MachineDetailRequest &request)
{
    // Declared before the context, so the context is destroyed first on return. After a timeout, a
    // late callback therefore cannot write into a reply that is gone.
    std::optional<MachineDetailReply> reply;
    QObject context;
    MachineDetailRefresh::start(&context, request, [&reply](const MachineDetailReply &r) { reply = r; });
    // The empty optional means that the callback never came. A miner that failed to answer still
    // gives a reply, one whose record is a failure.
    if (!QTest::qWaitFor([&] { return reply.has_value(); }, 30000))
        return std::nullopt;
    return reply;
}

// The antminer statistics fixture with the "sn" of its first chain changed. A null json removes
// the key altogether, while another value is stored with its own type, so 12345 stays a number and
// does not become a string.
QString antminerStatsWithSn(const nlohmann::json &sn)
{
    nlohmann::json json = nlohmann::json::parse(parseFixture(QStringLiteral("antminer_stats.json")).toStdString());
    nlohmann::json &chain = json["STATS"][0]["chain"][0];
    if (sn.is_null())
        chain.erase("sn");
    else
        chain["sn"] = sn;
    return QString::fromStdString(json.dump());
}

} // namespace

class TestMachineDetailRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The miner that never answers must be given up well within the 30 seconds that refresh()
        // waits.
        Timeouts::shortenForTests();
        QVERIFY2(m_farm.start({.tarsio = 1, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
    }

    // Runs before each test function and each data row. The journals are compared as whole lists,
    // so a command left from an earlier row would break the next comparison, and a fixed reply or
    // delay would spoil its answers.
    void init()
    {
        for (int i = 0; i < m_farm.size(); ++i) {
            m_farm.setBehaviour(i, FakeMinerBehaviour());
            m_farm.setState(i, FakeMinerState::forIndex(i == 0 ? FakeMinerFamily::Tarsio : FakeMinerFamily::Antminer, i,
                                                        m_farm.address(i)));
        }
        m_farm.clearJournals();
    }

    void roadOfRow_data()
    {
        QTest::addColumn<QString>("machineType");
        QTest::addColumn<int>("road");
        QTest::newRow("antminer label") << QStringLiteral(u"蚂蚁矿机") << int(MachineDetailRoad::Antminer);
        // The label is searched for the Antminer text, not compared with it, so text before or
        // after it does not change the road. A row without that text, or with no label, takes the
        // maker's road.
        QTest::newRow("label containing it") << QStringLiteral(u"x蚂蚁矿机 S19") << int(MachineDetailRoad::Antminer);
        QTest::newRow("maker's label") << QStringLiteral("Tarsio") << int(MachineDetailRoad::Tarsio);
        QTest::newRow("no label") << QString() << int(MachineDetailRoad::Tarsio);
    }

    void roadOfRow()
    {
        QFETCH(QString, machineType);
        QFETCH(int, road);
        QCOMPARE(int(MachineDetailRefresh::roadOf(storedRow(kBase, machineType))), road);
    }

    // Each road asks exactly its family's commands and keeps the stored id, farm, address and
    // machine type in the fresh record.
    void roadsAskTheirCommands_data()
    {
        QTest::addColumn<int>("miner");
        QTest::addColumn<int>("road");
        QTest::addColumn<QStringList>("journal");
        // The journal is compared in order: the statistics command goes first, and the others
        // follow it.
        QTest::newRow("maker's road")
            << 0 << int(MachineDetailRoad::Tarsio)
            << QStringList{"estats", R"({"command":"version"})", R"({"command":"pools"})", "ascset|0,ip"};
        QTest::newRow("antminer road") << 1 << int(MachineDetailRoad::Antminer)
                                       << QStringList{R"({"command":"stats","new_api":true})",
                                                      R"({"command":"pools","new_api":true})"};
        QTest::newRow("statistics only") << 0 << int(MachineDetailRoad::Statistics) << QStringList{"estats"};
    }

    void roadsAskTheirCommands()
    {
        QFETCH(int, miner);
        QFETCH(int, road);
        QFETCH(QStringList, journal);
        // For miner 0 the label is one that the miner does not report, which shows that the stored
        // machine type survives the refresh. It does not steer the commands here, because the
        // request names its road.
        const QString label = miner == 0 ? QStringLiteral("Old label") : QStringLiteral(u"蚂蚁矿机");
        MachineDetailRequest request{storedRow(m_farm.address(miner), label), MachineDetailRoad(road), {}, {}};

        const auto reply = refresh(request);
        QVERIFY(reply);
        QCOMPARE(m_farm.journal(miner), journal);
        QVERIFY(!reply->statistics.isEmpty());
        QVERIFY2(reply->record.isOk(), qPrintable(reply->record.error()));
        const MachineLogModel &record = reply->record.value();
        QCOMPARE(record.id, std::optional<qint64>(42));
        QCOMPARE(record.placeId, std::optional<QString>(QStringLiteral("farm-a")));
        QCOMPARE(record.ip, std::optional<QString>(m_farm.address(miner)));
        QCOMPARE(record.machineType, std::optional<QString>(label));
        // Just the start is compared, because on the Antminer road the dna carries a further "0"
        // after the state's value. An absent dna becomes an empty string and fails the check.
        QCOMPARE(record.dna.value_or(QString()).startsWith(m_farm.state(miner).dna), true);
        QVERIFY(record.updateAt.has_value());
        // The statistics road sends no pools command, so the pool, worker and mask stay unset. On
        // both full roads the mask is set, even on the Antminer one, which sends no command for
        // it.
        const bool full = road != int(MachineDetailRoad::Statistics);
        QCOMPARE(record.pool1Url.has_value(), full);
        QCOMPARE(record.worker, full ? std::optional<QString>(m_farm.state(miner).pools.at(0).user) : std::nullopt);
        QCOMPARE(record.mask.has_value(), full);
    }

    // The reply road asks the one statistics command of the row's family and hands the text
    // back as it came, without making a record.
    void replyRoadAsksTheFamilysStatisticsOnly_data()
    {
        QTest::addColumn<int>("miner");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("command");
        QTest::newRow("maker's miner") << 0 << QStringLiteral("Tarsio") << QStringLiteral("estats");
        QTest::newRow("no label") << 0 << QString() << QStringLiteral("estats");
        QTest::newRow("antminer") << 1 << QStringLiteral(u"蚂蚁矿机") << QStringLiteral(R"({"command":"stats","new_api":true})");
    }

    void replyRoadAsksTheFamilysStatisticsOnly()
    {
        // The road is Reply in all rows, so here it is the label of the row that picks the
        // command.
        QFETCH(int, miner);
        QFETCH(QString, label);
        QFETCH(QString, command);
        FakeMinerBehaviour fixed;
        // Text that parses as neither family's statistics and goes beyond ASCII: it has to come
        // back unparsed and correctly decoded.
        fixed.fixedReply = QStringLiteral(u"not a statistics reply ✓");
        m_farm.setBehaviour(miner, fixed);
        const auto reply = refresh({storedRow(m_farm.address(miner), label), MachineDetailRoad::Reply, {}, {}});
        QVERIFY(reply);
        QCOMPARE(m_farm.journal(miner), QStringList{command});
        QCOMPARE(reply->statistics, *fixed.fixedReply);
        QVERIFY(!reply->record);
        // The record is a failure with an empty error, the same as when nothing answered. On this
        // road it is the statistics text that tells the two apart.
        QVERIFY(reply->record.error().isEmpty());
    }

    // Sensors that are not there (-273 °C) are no reading on the Antminer road either: no
    // ambient temperature, and the chips without one are left out of every figure.
    void antminerSensorsThatAreNotThere()
    {
        const FakeMinerState before = m_farm.state(1);
        FakeMinerState state = before;
        state.ambientTemp = -273;
        // Four readings are left: 70, 80, 79 and 60. Their maximum is 80 and their average 289 / 4
        // = 72.25, shown as "72". Counting a single -273 would pull the average far down.
        state.chipTemps = {{70, -273, 80}, {-273, -273}, {-273, 79, 60}};
        m_farm.setState(1, state);
        const auto reply = refresh({storedRow(m_farm.address(1), QStringLiteral(u"蚂蚁矿机")),
                                    MachineDetailRoad::Antminer, {}, {}});
        // Put back before the checks, because a failing QCOMPARE leaves the function at once.
        m_farm.setState(1, before);
        QVERIFY(reply && reply->record);
        const MachineLogModel &record = reply->record.value();
        // The missing sensor gives a temperature that is set but empty, not an unset field.
        QCOMPARE(record.temp, std::optional<QString>(QString()));
        QCOMPARE(record.tmax, std::optional<QString>(QStringLiteral("80")));
        QCOMPARE(record.tavg, std::optional<QString>(QStringLiteral("72")));
        // A board with no chip sensor at all is left out; the others keep their maxima, as in a scan.
        QCOMPARE(record.mtmax, std::optional<QString>(QStringLiteral("80 79")));
    }

    // The Antminer road keeps each chain's highest chip temperature and marks only the first
    // pool as the active one.
    void antminerChainsAndPools()
    {
        FakeMinerState state = m_farm.state(1);
        // The highest chip of each chain is 80, 82 and 79, listed in chain order, and the highest
        // of these, 82, is the maximum of the whole miner.
        state.chipTemps = {{70, 80}, {82, 60}, {79, 79}};
        m_farm.setState(1, state);
        const auto reply = refresh({storedRow(m_farm.address(1), QStringLiteral(u"蚂蚁矿机")),
                                    MachineDetailRoad::Antminer, {}, {}});
        QVERIFY(reply && reply->record);
        const MachineLogModel &record = reply->record.value();
        QCOMPARE(record.mtmax, std::optional<QString>(QStringLiteral("80 82 79")));
        QCOMPARE(record.tmax, std::optional<QString>(QStringLiteral("82")));
        QCOMPARE(record.dna, std::optional<QString>(state.dna + QStringLiteral("0")));
        QCOMPARE(record.pool1StratumActive, std::optional<qint64>(1));
        QCOMPARE(record.pool2StratumActive, std::optional<qint64>(0));
        QCOMPARE(record.pool3StratumActive, std::optional<qint64>(0));
        // Set but empty: the field is written on this road although it has no value to show.
        QCOMPARE(record.ipProtocol, std::optional<QString>(QString()));
    }

    // Replies the refresh cannot use: the statistics text as it came (empty when none) and a
    // failed record, whose error is empty only when nothing answered.
    void unusableReplies_data()
    {
        QTest::addColumn<int>("miner");
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("fixedReply"); // empty: the miner's behaviour below
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("hasStatistics");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<QStringList>("journal");
        const int normal = int(FakeMinerBehaviour::Answer::Normal);
        const QStringList estats{"estats"};
        const QStringList stats{R"({"command":"stats","new_api":true})"};
        // The journal ends after the statistics command: once it goes unanswered, the version,
        // pools and ip commands are not sent.
        QTest::newRow("silent maker's miner")
            << 0 << int(MachineDetailRoad::Tarsio) << QString() << int(FakeMinerBehaviour::Answer::Never) << false
            << false << estats;
        // The connection is closed before a command is recorded, so even the journal is empty.
        QTest::newRow("closes at once") << 1 << int(MachineDetailRoad::Antminer) << QString()
                                        << int(FakeMinerBehaviour::Answer::CloseAtOnce) << false << false
                                        << QStringList();
        // The miner did answer, so its text is kept and the error is filled, but no further
        // command follows a statistics reply that cannot be used.
        QTest::newRow("estats without GHSspd") << 0 << int(MachineDetailRoad::Tarsio)
                                               << QStringLiteral("STATUS=S,When=1|GHSavg[1.5]") << normal << true
                                               << true << estats;
        // Well-formed JSON with a number where a string is expected makes the record fail. A
        // missing "sn" does not, as absentSnLeavesTheDnaEmpty() shows.
        QTest::newRow("numeric sn") << 1 << int(MachineDetailRoad::Antminer) << antminerStatsWithSn(12345) << normal
                                    << true << true << stats;
        QTest::newRow("not JSON") << 1 << int(MachineDetailRoad::Antminer) << QStringLiteral("STATUS=E") << normal
                                  << true << true << stats;
    }

    void unusableReplies()
    {
        QFETCH(int, miner);
        QFETCH(int, road);
        QFETCH(QString, fixedReply);
        QFETCH(int, answer);
        QFETCH(bool, hasStatistics);
        QFETCH(bool, hasError);
        QFETCH(QStringList, journal);
        FakeMinerBehaviour behaviour;
        behaviour.answer = FakeMinerBehaviour::Answer(answer);
        // An empty column leaves the fixed reply unset, so the answer mode decides. Setting it to
        // an empty string would be a different behaviour.
        if (!fixedReply.isEmpty())
            behaviour.fixedReply = fixedReply;
        m_farm.setBehaviour(miner, behaviour);

        const auto reply = refresh({storedRow(m_farm.address(miner), {}), MachineDetailRoad(road), {}, {}});
        QVERIFY(reply);
        QCOMPARE(reply->statistics.isEmpty(), !hasStatistics);
        QVERIFY(!reply->record.isOk());
        QCOMPARE(reply->record.error().isEmpty(), !hasError);
        QCOMPARE(m_farm.journal(miner), journal);
    }

    // The record succeeds without a dna. The field is unset, neither an empty string nor the
    // "stale-dna" of the stored row, so a refresh does not pass off an old value as a fresh one.
    void absentSnLeavesTheDnaEmpty()
    {
        FakeMinerBehaviour behaviour;
        behaviour.fixedReply = antminerStatsWithSn(nullptr);
        m_farm.setBehaviour(1, behaviour);
        const auto reply = refresh({storedRow(m_farm.address(1), {}), MachineDetailRoad::Antminer, {}, {}});
        QVERIFY(reply && reply->record);
        QCOMPARE(reply->record.value().dna, std::nullopt);
    }

    // A refused connection still reaches the callback, with no statistics and a failed record, so
    // the caller is not left waiting.
    void refusedAddressGivesNothing()
    {
        const auto reply = refresh({storedRow(kDeadAddress, {}), MachineDetailRoad::Tarsio, {}, {}});
        QVERIFY(reply);
        QVERIFY(reply->statistics.isEmpty());
        QVERIFY(!reply->record.isOk());
    }

    // A context destroyed while the miner is slow drops the reply.
    void destroyedContextDropsTheReply()
    {
        FakeMinerBehaviour slow;
        // The reply is due after 300 ms and the wait below lasts 600 ms, so a callback that
        // survived its context would have time to run and set the flag.
        slow.delayMs = 300;
        m_farm.setBehaviour(0, slow);
        bool called = false;
        auto context = std::make_unique<QObject>();
        MachineDetailRefresh::start(context.get(), {storedRow(m_farm.address(0), {}), MachineDetailRoad::Statistics, {}, {}},
                                    [&called](const MachineDetailReply &) { called = true; });
        context.reset();
        QTest::qWait(600);
        QVERIFY(!called);
    }

private:
    FakeFarm m_farm;
};

// Replies arrive through an event loop, so the tests need the QCoreApplication that this macro
// creates.
QTEST_GUILESS_MAIN(TestMachineDetailRefresh)
#include "TestMachineDetailRefresh.moc"
