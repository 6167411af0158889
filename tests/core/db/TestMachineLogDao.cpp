/*
 * Checks how scan records of miners are saved, replaced, listed, searched, picked and removed.
 * Before each test init() opens an empty in-memory database and builds the DAO on it; the tests
 * save batches, read them back and compare mostly the addresses, whose order counts too. A DNA
 * identifies a miner: saving a known one replaces its row, while records without a DNA are added
 * beside each other. Records of a second farm are mixed in to show which calls are limited to one
 * farm. The last test opens its own connection, because it needs a table made with fewer columns.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"

namespace {

const QString kFarm = QStringLiteral("farm-a");
const QString kOtherFarm = QStringLiteral("farm-b");

// No identifier is set, so the table assigns one. Without a DNA the record replaces no other, even
// at the same address.
MachineLogModel machine(const QString &ip, const std::optional<QString> &dna = std::nullopt,
                        const QString &placeId = kFarm)
{
    MachineLogModel record;
    record.placeId = placeId;
    record.ip = ip;
    record.dna = dna;
    return record;
}

// Keeps the order of the records, so a comparison also checks the sorting. An absent address shows
// up as text instead of shortening the list.
QStringList ipsOf(const QList<MachineLogModel> &records)
{
    QStringList ips;
    for (const MachineLogModel &record : records)
        ips << record.ip.value_or(QStringLiteral("null"));
    return ips;
}

} // namespace

class TestMachineLogDao : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyTable();
    void batchSaveReplacesByDna_data();
    void batchSaveReplacesByDna();
    void storedTextIsNoDnaAtTheNextSave_data();
    void storedTextIsNoDnaAtTheNextSave();
    void batchSaveStoresEverySlice();
    void failingSliceRollsBackAndKeepsEarlierSlices_data();
    void failingSliceRollsBackAndKeepsEarlierSlices();
    void saveOneAndReadById();
    void pagesPutAlarmsFirst();
    void searchByAddress_data();
    void searchByAddress();
    void randomRecordsForSchedules();
    void oldestRecordOfTheFarm();
    void hashRatesAscending();
    void cleanAndCountOneFarm();
    void addsMissingColumnsToAnOlderTable();

private:
    QSqlDatabase m_db;
    std::unique_ptr<MachineLogDao> m_dao;
    // Makes each connection name new, so a test never takes over the connection of the one before.
    int m_connection = 0;
};

void TestMachineLogDao::init()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-%1").arg(++m_connection));
    // The database disappears with its connection, so identifiers and rows start afresh in each
    // test.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    m_dao = std::make_unique<MachineLogDao>(m_db);
}

void TestMachineLogDao::cleanup()
{
    // The DAO and the member handle must let go of the connection before removeDatabase(). The
    // name is fetched while the handle still refers to it.
    m_dao.reset();
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void TestMachineLogDao::emptyTable()
{
    QCOMPARE(m_dao->getMachineLogList(kFarm, 1).value().size(), 0);
    QCOMPARE(m_dao->selectCount().value(), 0);
    QCOMPARE(m_dao->getRandomMachineLogList(kFarm, QStringLiteral("1"), 5).value().size(), 0);
    // A farm without records is a success that holds no value.
    QVERIFY(!m_dao->selectOneByTime(kFarm).value().has_value());
    QCOMPARE(m_dao->getAllPowerAsc().value().size(), 0);
    QVERIFY(m_dao->cleanMachineLog().isOk());
    // An unknown identifier is an error, unlike the empty lists and the missing value above.
    QVERIFY(!m_dao->selectById(1).isOk());
    // An empty batch succeeds and writes nothing.
    QVERIFY(m_dao->saveBatchMachineLog({}).isOk());
}

void TestMachineLogDao::batchSaveReplacesByDna_data()
{
    // Each batch is a list of "ip/dna" entries ("-" for no DNA, "" for an empty one).
    QTest::addColumn<QList<QStringList>>("batches");
    QTest::addColumn<QStringList>("storedIps");

    QTest::newRow("repeated DNA in one batch: later wins")
        << QList<QStringList>{{"10.0.0.1/A", "10.0.0.2/B", "10.0.0.3/A"}} << QStringList{"10.0.0.2", "10.0.0.3"};
    QTest::newRow("absent DNAs never collide")
        << QList<QStringList>{{"10.0.0.1/-", "10.0.0.1/-", "10.0.0.2/-"}}
        << QStringList{"10.0.0.1", "10.0.0.1", "10.0.0.2"};
    QTest::newRow("empty DNAs are stored as none")
        << QList<QStringList>{{"10.0.0.1/", "10.0.0.2/"}, {"10.0.0.3/"}}
        << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    // The second batch adds a record with a real DNA, so both kinds pass through the same save.
    QTest::newRow("the text null is no DNA either")
        << QList<QStringList>{{"10.0.0.1/null", "10.0.0.2/null"}, {"10.0.0.3/null", "10.0.0.4/A"}}
        << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"};
    QTest::newRow("a DNA of zeros is no DNA either")
        << QList<QStringList>{{"10.0.0.1/0000000000000000", "10.0.0.2/0000000000000000"}, {"10.0.0.3/0000000000000000"}}
        << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    // One digit other than zero is enough. The second record replaces the first, and the one
    // ending in a0 is a different miner.
    QTest::newRow("zeros with another digit are a DNA")
        << QList<QStringList>{{"10.0.0.1/0000000000000001", "10.0.0.2/0000000000000001"}, {"10.0.0.3/00000000000000a0"}}
        << QStringList{"10.0.0.2", "10.0.0.3"};
    QTest::newRow("miner that changed address keeps one row")
        << QList<QStringList>{{"10.0.0.1/A", "10.0.0.2/B"}, {"10.0.0.9/A"}} << QStringList{"10.0.0.2", "10.0.0.9"};
}

void TestMachineLogDao::batchSaveReplacesByDna()
{
    QFETCH(QList<QStringList>, batches);
    QFETCH(QStringList, storedIps);

    for (const QStringList &batch : batches) {
        QList<MachineLogModel> records;
        for (const QString &entry : batch) {
            const QString ip = entry.section(u'/', 0, 0);
            const QString dna = entry.section(u'/', 1);
            records << machine(ip, dna == QLatin1String("-") ? std::nullopt : std::optional<QString>(dna));
        }
        // One save per batch, so replacing is tried within a batch as well as against rows already
        // stored.
        QVERIFY(m_dao->saveBatchMachineLog(records).isOk());
    }

    // A page of 100 holds every row of these cases. None has an alarm, so they come back by rising
    // identifier.
    const QList<MachineLogModel> stored = m_dao->getMachineLogList(kFarm, 1, 100).value();
    QCOMPARE(ipsOf(stored), storedIps);
    // Whatever form the missing DNA had on input, it must read back as absent.
    for (const MachineLogModel &record : stored)
        QVERIFY(!record.dna
                || (!record.dna->isEmpty() && *record.dna != QLatin1String("null")
                    && *record.dna != QLatin1String("0000000000000000")));
    // Identifiers come from the table and are never given twice.
    for (qsizetype i = 1; i < stored.size(); ++i)
        QVERIFY(*stored.at(i).id > *stored.at(i - 1).id);
}

// An older version stored the text "null" for an Antminer without a serial number, and the
// zeros of the maker's small units; such a row is no target for the miners saved after it,
// and its own next save drops the text.
void TestMachineLogDao::storedTextIsNoDnaAtTheNextSave_data()
{
    QTest::addColumn<QString>("dna");
    QTest::newRow("null") << QStringLiteral("null");
    QTest::newRow("zeros") << QStringLiteral("0000000000000000");
}

void TestMachineLogDao::storedTextIsNoDnaAtTheNextSave()
{
    QFETCH(QString, dna);
    // Inserted with plain SQL, because the DAO itself would not store such a text.
    QSqlQuery query(m_db);
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO tb_machine_log (placeId, ip, dna) VALUES ('farm-a', '10.0.0.1', ?)")));
    query.addBindValue(dna);
    QVERIFY(query.exec());
    // Both new records carry the same text as the stored row. Three rows must remain: they replace
    // neither that row nor each other.
    QVERIFY(m_dao->saveBatchMachineLog({machine(QStringLiteral("10.0.0.2"), dna), machine(QStringLiteral("10.0.0.3"), dna)})
                .isOk());
    QList<MachineLogModel> stored = m_dao->getMachineLogList(kFarm, 1, 100).value();
    QCOMPARE(ipsOf(stored), (QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));

    const MachineLogModel older = stored.first();
    // Reading changes nothing; the old text is still there until the row is saved.
    QCOMPARE(older.dna, std::optional<QString>(dna));
    // The record brings its own identifier, so it keeps its row and its place in the list.
    QCOMPARE(m_dao->saveMachineLog(older).value(), *older.id);
    stored = m_dao->getMachineLogList(kFarm, 1, 100).value();
    QCOMPARE(ipsOf(stored), (QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    for (const MachineLogModel &record : stored)
        QVERIFY(!record.dna);
}

void TestMachineLogDao::batchSaveStoresEverySlice()
{
    QList<MachineLogModel> records;
    for (int i = 0; i < 250; ++i)
        records << machine(QStringLiteral("10.0.%1.%2").arg(i / 200).arg(i % 200), QStringLiteral("dna-%1").arg(i));
    QVERIFY(m_dao->saveBatchMachineLog(records).isOk());
    QCOMPARE(m_dao->selectCount().value(), 250);
}

void TestMachineLogDao::failingSliceRollsBackAndKeepsEarlierSlices_data()
{
    QTest::addColumn<bool>("keepStatements");
    QTest::newRow("statements prepared per save") << false;
    // The scan's connection: the statements a failed save used serve the next one.
    QTest::newRow("statements kept") << true;
}

void TestMachineLogDao::failingSliceRollsBackAndKeepsEarlierSlices()
{
    QFETCH(bool, keepStatements);
    // Has to come before the first save, so that the failing batch already runs on the kept
    // statements.
    if (keepStatements)
        m_dao->keepBatchStatements();
    // The 150th record fails inside the second slice.
    QSqlQuery trigger(m_db);
    // The trigger makes SQLite itself refuse one address, so the failure comes in the middle of a
    // slice, after other rows of it were inserted.
    QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tb_machine_log "
                                        "WHEN NEW.ip = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QList<MachineLogModel> records;
    // Index 149 is the 150th record. The slices cover the indexes 0 to 99, 100 to 199 and 200 to
    // 249.
    for (int i = 0; i < 250; ++i)
        records << machine(i == 149 ? QStringLiteral("bad") : QStringLiteral("10.0.0.%1").arg(i % 250));

    const Result<void> saved = m_dao->saveBatchMachineLog(records);
    QVERIFY(!saved.isOk());
    // The message raised in the trigger must reach the caller.
    QVERIFY2(saved.error().contains(QLatin1String("refused")), qPrintable(saved.error()));
    // The first slice stays. The 49 rows inserted before the bad one are rolled back, and the
    // third slice is not stored, which would have made 150.
    QCOMPARE(m_dao->selectCount().value(), 100);

    // The connection is usable again and not left inside a transaction.
    QVERIFY(m_dao->saveBatchMachineLog({machine(QStringLiteral("10.0.9.9"))}).isOk());
    QCOMPARE(m_dao->selectCount().value(), 101);
    // A second save with two records shows that the statements take new values for each row after
    // the failure.
    QVERIFY(m_dao->saveBatchMachineLog({machine(QStringLiteral("10.0.9.10")), machine(QStringLiteral("10.0.9.11"))}).isOk());
    QCOMPARE(m_dao->selectCount().value(), 103);
}

void TestMachineLogDao::saveOneAndReadById()
{
    MachineLogModel record = machine(QStringLiteral("10.0.0.5"), QStringLiteral("A"));
    record.temp = QStringLiteral("41");
    // An empty text reads back as the empty text, not as an absent one.
    record.code = QStringLiteral("");
    // Too large for 32 bits, so a column read or bound as a plain int would change it.
    record.updateAt = 1700000000000;
    record.pool1StratumActive = 1;
    const qint64 id = m_dao->saveMachineLog(record).value();

    MachineLogModel stored = m_dao->selectById(id).value();
    // The identifier is the one thing the table adds. With it filled in, the whole record must be
    // equal, including the fields left absent.
    record.id = id;
    QCOMPARE(stored, record);

    // Saving a record read back replaces its row under the same identifier.
    stored.temp = QStringLiteral("55");
    QCOMPARE(m_dao->saveMachineLog(stored).value(), id);
    // Still one row: the save replaced it instead of adding a second.
    QCOMPARE(m_dao->selectCount().value(), 1);
    QCOMPARE(m_dao->selectById(id).value().temp, std::optional<QString>(QStringLiteral("55")));

    // Only one row exists, so the next number is surely unknown.
    const Result<MachineLogModel> missing = m_dao->selectById(id + 1);
    QVERIFY(!missing.isOk());
}

void TestMachineLogDao::pagesPutAlarmsFirst()
{
    QList<MachineLogModel> records;
    // Records 30 and 40 get an alarm of different kinds, and record 2 an empty one that must not
    // count. The default page size is 20, so 45 records make two full pages and one of five.
    for (int i = 1; i <= 45; ++i) {
        MachineLogModel record = machine(QStringLiteral("10.0.0.%1").arg(i));
        if (i == 30)
            record.execType = QStringLiteral("1");
        if (i == 40)
            record.execType = QStringLiteral("2");
        if (i == 2)
            record.execType = QString(); // empty: no alarm
        records << record;
    }
    // Would appear on the last page if the list were not limited to the farm.
    records << machine(QStringLiteral("10.9.9.9"), std::nullopt, kOtherFarm);
    QVERIFY(m_dao->saveBatchMachineLog(records).isOk());

    const QStringList first = ipsOf(m_dao->getMachineLogList(kFarm, 1).value());
    QCOMPARE(first.size(), 20);
    // The alarms lead, then the other records follow by identifier, with the empty alarm in its
    // normal place.
    QCOMPARE(first.mid(0, 4), (QStringList{"10.0.0.30", "10.0.0.40", "10.0.0.1", "10.0.0.2"}));
    // Page numbers start at 1, and 0 is taken as the first page.
    QCOMPARE(ipsOf(m_dao->getMachineLogList(kFarm, 0).value()), first);

    const QStringList third = ipsOf(m_dao->getMachineLogList(kFarm, 3).value());
    // Pages one and two hold the two alarms and 38 others, which are 1 to 39 without 30. Since 40
    // was already shown, this page starts at 41.
    QCOMPARE(third.size(), 5);
    QCOMPARE(third.first(), QStringLiteral("10.0.0.41"));
    QCOMPARE(third.last(), QStringLiteral("10.0.0.45"));
    QVERIFY(!third.contains(QStringLiteral("10.9.9.9")));
}

void TestMachineLogDao::searchByAddress_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");

    // A text without a comma is looked for anywhere in the address.
    QTest::newRow("part of an address") << "10.0.0." << QStringList{"10.0.0.5", "10.0.0.7", "10.0.0.55"};
    QTest::newRow("one exact part") << "0.0.55" << QStringList{"10.0.0.55"};
    QTest::newRow("two addresses") << "10.0.0.5,10.0.0.7" << QStringList{"10.0.0.5", "10.0.0.7"};
    QTest::newRow("repeated address") << "10.0.0.5,10.0.0.5" << QStringList{"10.0.0.5"};
    // The second entry keeps its leading blank and so equals no stored address.
    QTest::newRow("blank after comma is kept") << "10.0.0.5, 10.0.0.7" << QStringList{"10.0.0.5"};
    QTest::newRow("other farm never found") << "10.0.1.5" << QStringList{};
    // The quotes are part of the searched text and do not alter the condition. No address contains
    // them, so nothing is found.
    QTest::newRow("quote stays text") << "5' OR '1'='1" << QStringList{};
}

void TestMachineLogDao::searchByAddress()
{
    QFETCH(QString, search);
    QFETCH(QStringList, found);

    QVERIFY(m_dao->saveBatchMachineLog({machine(QStringLiteral("10.0.0.5")),
                                        machine(QStringLiteral("10.0.0.7")),
                                        machine(QStringLiteral("10.0.0.55")),
                                        machine(QStringLiteral("10.0.1.5"), std::nullopt, kOtherFarm)})
                .isOk());
    QCOMPARE(ipsOf(m_dao->getMachineLogList(kFarm, 1, 20, search).value()), found);
}

void TestMachineLogDao::randomRecordsForSchedules()
{
    QList<MachineLogModel> records;
    // Ten working records, more than the three asked for below, so a choice has to be made.
    for (int i = 0; i < 10; ++i) {
        MachineLogModel working = machine(QStringLiteral("10.0.0.%1").arg(i));
        working.systemstatu = QStringLiteral("In Work");
        records << working;
    }
    // Builds a record for the wake-up choice, which depends on softoff, cpu and status together.
    auto sleeping = [](const QString &ip, const char *softoff, const std::optional<QString> &cpu, const char *status) {
        MachineLogModel record = machine(ip);
        record.softoff = QString::fromLatin1(softoff);
        record.cpu = cpu;
        record.systemstatu = QString::fromLatin1(status);
        return record;
    };
    // The first four can be woken: softoff 5 with Sleep and another cpu than V410, or softoff 4
    // with a V410 that is idle in either spelling. The fifth is left out because its cpu is
    // absent, while the empty cpu of the second still counts. The last two pair a V410 with Sleep,
    // which fits neither case.
    records << sleeping(QStringLiteral("10.0.1.1"), "5", QStringLiteral("H6"), "Sleep")
            << sleeping(QStringLiteral("10.0.1.2"), "5", QString(), "Sleep")
            << sleeping(QStringLiteral("10.0.1.3"), "4", QStringLiteral("V410"), "In_Idle")
            << sleeping(QStringLiteral("10.0.1.4"), "4", QStringLiteral("V410"), "in idle")
            << sleeping(QStringLiteral("10.0.1.5"), "5", std::nullopt, "Sleep")
            << sleeping(QStringLiteral("10.0.1.6"), "5", QStringLiteral("V410"), "Sleep")
            << sleeping(QStringLiteral("10.0.1.7"), "4", QStringLiteral("V410"), "Sleep");
    // A working record elsewhere, which must not turn up among the first farm's.
    MachineLogModel otherFarm = machine(QStringLiteral("10.0.2.1"), std::nullopt, kOtherFarm);
    otherFarm.systemstatu = QStringLiteral("In Work");
    records << otherFarm;
    QVERIFY(m_dao->saveBatchMachineLog(records).isOk());

    const QStringList three = ipsOf(m_dao->getRandomMachineLogList(kFarm, QStringLiteral("1"), 3).value());
    QCOMPARE(three.size(), 3);
    // Which three come back is random, so only their group can be checked.
    for (const QString &ip : three)
        QVERIFY(ip.startsWith(QLatin1String("10.0.0.")));
    QCOMPARE(m_dao->getRandomMachineLogList(kFarm, QStringLiteral("1"), 0).value().size(), 0);

    // A limit above the number of matches returns them all. They come in random order and are
    // sorted before comparing.
    QStringList wake = ipsOf(m_dao->getRandomMachineLogList(kFarm, QStringLiteral("2"), 50).value());
    wake.sort();
    QCOMPARE(wake, (QStringList{"10.0.1.1", "10.0.1.2", "10.0.1.3", "10.0.1.4"}));

    // A kind other than 1 and 2 gives an empty list, not an error.
    QCOMPARE(m_dao->getRandomMachineLogList(kFarm, QStringLiteral("3"), 50).value().size(), 0);
    QCOMPARE(ipsOf(m_dao->getRandomMachineLogList(kOtherFarm, QStringLiteral("1"), 50).value()),
             QStringList{"10.0.2.1"});
}

void TestMachineLogDao::oldestRecordOfTheFarm()
{
    MachineLogModel newer = machine(QStringLiteral("10.0.0.1"));
    newer.updateAt = 2000;
    MachineLogModel older = machine(QStringLiteral("10.0.0.2"));
    older.updateAt = 1000;
    MachineLogModel otherFarm = machine(QStringLiteral("10.0.0.3"), std::nullopt, kOtherFarm);
    otherFarm.updateAt = 10;
    // The newer record is saved first, so picking by identifier would give the wrong one. The
    // other farm's record is older still and must be ignored.
    QVERIFY(m_dao->saveBatchMachineLog({newer, older, otherFarm}).isOk());
    QCOMPARE(m_dao->selectOneByTime(kFarm).value()->ip, std::optional<QString>(QStringLiteral("10.0.0.2")));

    // A record without a scan time sorts before every other.
    QVERIFY(m_dao->saveMachineLog(machine(QStringLiteral("10.0.0.4"))).isOk());
    // SQLite puts NULL first in rising order, so the miner without a time is chosen although it
    // was saved last.
    QCOMPARE(m_dao->selectOneByTime(kFarm).value()->ip, std::optional<QString>(QStringLiteral("10.0.0.4")));
    QVERIFY(!m_dao->selectOneByTime(QStringLiteral("no-farm")).value().has_value());
}

void TestMachineLogDao::hashRatesAscending()
{
    QList<MachineLogModel> records;
    // TH/s with two decimals, as the parsers store them.
    const QList<std::optional<QString>> rates{QStringLiteral("104.00"), QStringLiteral("131.98"), QString(),
                                              std::nullopt, QStringLiteral("abc"), QStringLiteral("0.04"),
                                              QStringLiteral("95.46")};
    for (const std::optional<QString> &rate : rates) {
        // The records share one address and have no DNA, so all seven stay. They belong to the
        // second farm because the query takes no farm.
        MachineLogModel record = machine(QStringLiteral("10.0.0.1"), std::nullopt, kOtherFarm);
        record.ghsspd = rate;
        records << record;
    }
    QVERIFY(m_dao->saveBatchMachineLog(records).isOk());
    // Empty, absent and unreadable rates count as 0, and 0.04 rounds to 0.0, which makes four
    // zeros. 95.46 becomes 95.5 and 131.98 becomes 132.0. The order is by number: as text, 104.00
    // would come before 95.46.
    QCOMPARE(m_dao->getAllPowerAsc().value(), (QList<double>{0.0, 0.0, 0.0, 0.0, 95.5, 104.0, 132.0}));
}

void TestMachineLogDao::cleanAndCountOneFarm()
{
    QVERIFY(m_dao->saveBatchMachineLog({machine(QStringLiteral("10.0.0.1")),
                                        machine(QStringLiteral("10.0.0.2")),
                                        machine(QStringLiteral("10.0.0.3"), std::nullopt, kOtherFarm)})
                .isOk());
    // With a farm the count covers its rows, without one the whole table.
    QCOMPARE(m_dao->selectCount(kFarm).value(), 2);
    QCOMPARE(m_dao->selectCount().value(), 3);

    // Returns how many rows were removed; the other farm's row must survive.
    QCOMPARE(m_dao->cleanMachineLog(kFarm).value(), 2);
    QCOMPARE(m_dao->selectCount(kFarm).value(), 0);
    QCOMPARE(m_dao->selectCount(kOtherFarm).value(), 1);

    QVERIFY(m_dao->cleanMachineLog().isOk());
    QCOMPARE(m_dao->selectCount().value(), 0);
}

void TestMachineLogDao::addsMissingColumnsToAnOlderTable()
{
    // Needs its own connection, because the DAO made in init() has already set up the table on the
    // usual one.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        // The query lives in a block of its own so that it is gone before the connection is
        // removed at the end.
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE tb_machine_log (id INTEGER PRIMARY KEY AUTOINCREMENT, placeId TEXT, ip TEXT, dna TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO tb_machine_log (placeId, ip) VALUES ('farm-a', '10.0.0.1')")));
    }
    // Lists the columns in table order. SQLite appends added columns at the end, so the new ones
    // follow the four created above.
    auto columns = [&db]() {
        QStringList names;
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA table_info(tb_machine_log)"));
        while (query.next())
            names << query.value(QStringLiteral("name")).toString();
        return names;
    };

    {
        MachineLogDao first(db);
        // Skips id, placeId, ip and dna, and compares the names that building the DAO has added.
        QCOMPARE(columns().mid(4), (QStringList{"worker", "execType", "cpu", "worklevel", "machineType"}));
        MachineLogDao again(db);
        // A second DAO finds the columns present and adds none: four old and five new make nine.
        QCOMPARE(columns().size(), 9);
        // The row written before the change is kept and can still be read.
        QCOMPARE(again.getMachineLogList(kFarm, 1).value().size(), 1);
    }
    // Both DAOs ended with the block. The handle is cleared as well, so nothing uses the
    // connection when it is removed.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
}

QTEST_GUILESS_MAIN(TestMachineLogDao)
#include "TestMachineLogDao.moc"
