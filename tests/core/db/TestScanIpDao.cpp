/*
 * Runs ScanIpDao against a real SQLite database held in memory. Before every test init() opens a
 * fresh connection, builds the DAO on it and saves four rows, which the expected lists and counts
 * below rely on. The tests then save, list, count and delete through the DAO; two of them also run
 * raw SQL on the same connection, to plant a trigger or odd column values. Nothing here creates
 * tb_ip_parse, so the tests depend on the DAO having done so. cleanup() takes the connection apart
 * in the order Qt needs.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/db/ScanIpDao.h"

namespace {

const QString kFarm = QStringLiteral("farm-a");

// Sets just the fields these tests compare or filter by; id stays unset, so an id seen on a row
// read back was given by storing it.
ScanIpModel address(const QString &ip, const QString &segment, const QString &placeId = kFarm)
{
    ScanIpModel model;
    model.placeId = placeId;
    model.ipSegment = segment;
    model.ip = ip;
    model.port = 4028;
    return model;
}

// Keeps the order the DAO returned, so comparisons check order as well as content. A row without
// an address shows as the text "null" instead of disappearing from the list.
QStringList ipsOf(const QList<ScanIpModel> &models)
{
    QStringList ips;
    for (const ScanIpModel &model : models)
        ips << model.ip.value_or(QStringLiteral("null"));
    return ips;
}

} // namespace

class TestScanIpDao : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyFarm();
    void listsBySegment();
    void savingTwiceStoresTwice();
    void deletesByFarmOrSegment();
    void storesOnlyTheRowFields();
    void failingSliceKeepsEarlierSlices();
    void readsValuesOfEveryKind_data();
    void readsValuesOfEveryKind();

private:
    QSqlDatabase m_db;
    std::unique_ptr<ScanIpDao> m_dao;
    // Qt Test runs all test functions on one object, so the counter keeps rising and every init()
    // registers a new connection name: scan-1, scan-2 and so on.
    int m_connection = 0;
};

void TestScanIpDao::init()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scan-%1").arg(++m_connection));
    // An in-memory database lives only as long as its connection, so rows or triggers left by one
    // test cannot reach the next.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    m_dao = std::make_unique<ScanIpDao>(m_db);

    // Two segments of the farm and one of another farm with the same text.
    QVERIFY(m_dao->saveBatchScanIp({address(QStringLiteral("127.9.0.2"), QStringLiteral("127.9.0.2-3")),
                                    address(QStringLiteral("127.9.0.3"), QStringLiteral("127.9.0.2-3")),
                                    address(QStringLiteral("127.9.1.1"), QStringLiteral("127.9.1.1")),
                                    address(QStringLiteral("127.9.0.9"), QStringLiteral("127.9.0.2-3"),
                                            QStringLiteral("farm-b"))})
                .isOk());
}

void TestScanIpDao::cleanup()
{
    // The DAO was built on this connection, so it goes before the connection is closed and
    // removed.
    m_dao.reset();
    // Read the name now: the empty handle assigned below no longer knows it.
    const QString name = m_db.connectionName();
    m_db.close();
    // removeDatabase() expects no QSqlDatabase handle to the connection to be left, so the member
    // lets go of it first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void TestScanIpDao::emptyFarm()
{
    // An unknown farm is no error: the list is empty and both numbers are 0, while value() is
    // still there to read.
    const QString none = QStringLiteral("no-farm");
    QCOMPARE(m_dao->getScanIpList({}, none).value().size(), 0);
    QCOMPARE(m_dao->selectCount(QStringLiteral("127.9.0.2-3"), none).value(), 0);
    QCOMPARE(m_dao->delScanIp(none).value(), 0);
}

void TestScanIpDao::listsBySegment()
{
    QCOMPARE(ipsOf(m_dao->getScanIpList({QStringLiteral("127.9.0.2-3")}, kFarm).value()),
             (QStringList{"127.9.0.2", "127.9.0.3"}));
    QCOMPARE(ipsOf(m_dao->getScanIpList({}, kFarm).value()), (QStringList{"127.9.0.2", "127.9.0.3", "127.9.1.1"}));
    // Segment texts are compared whole.
    QCOMPARE(m_dao->getScanIpList({QStringLiteral("127.9.0.2")}, kFarm).value().size(), 0);
    // Three seeded rows carry this segment text, but one belongs to farm-b, hence 2.
    QCOMPARE(m_dao->selectCount(QStringLiteral("127.9.0.2-3"), kFarm).value(), 2);

    const ScanIpModel first = m_dao->getScanIpList({QStringLiteral("127.9.1.1")}, kFarm).value().first();
    QVERIFY(first.id.has_value());
    QCOMPARE(first.port, std::optional<qint64>(4028));
    QCOMPARE(first.placeId, std::optional<QString>(kFarm));
}

void TestScanIpDao::savingTwiceStoresTwice()
{
    // Same farm, segment and address as a seeded row: saving adds a second row and neither
    // replaces nor refuses it.
    QVERIFY(m_dao->saveBatchScanIp({address(QStringLiteral("127.9.1.1"), QStringLiteral("127.9.1.1"))}).isOk());
    QCOMPARE(ipsOf(m_dao->getScanIpList({QStringLiteral("127.9.1.1")}, kFarm).value()),
             (QStringList{"127.9.1.1", "127.9.1.1"}));
}

void TestScanIpDao::deletesByFarmOrSegment()
{
    // The value is the number of rows deleted. With a segment given, the farm's other segment
    // stays.
    QCOMPARE(m_dao->delScanIp(kFarm, QStringLiteral("127.9.1.1")).value(), 1);
    QCOMPARE(ipsOf(m_dao->getScanIpList({}, kFarm).value()), (QStringList{"127.9.0.2", "127.9.0.3"}));

    // Without a segment the whole farm goes. One of its three rows went above, so 2 are left to
    // count.
    QCOMPARE(m_dao->delScanIp(kFarm).value(), 2);
    QCOMPARE(m_dao->getScanIpList({}, kFarm).value().size(), 0);
    QCOMPARE(m_dao->getScanIpList({}, QStringLiteral("farm-b")).value().size(), 1);
}

void TestScanIpDao::storesOnlyTheRowFields()
{
    ScanIpModel change = address(QStringLiteral("127.9.2.1"), QStringLiteral("127.9.2.1"));
    // These four fields are set on the model but are not kept by the table; the read below finds
    // them unset while the save still succeeds.
    change.targetIp = QStringLiteral("127.9.2.200");
    change.mask = QStringLiteral("255.255.255.0");
    change.gateway = QStringLiteral("127.9.2.254");
    change.cpuType = QStringLiteral("V410");
    QVERIFY(m_dao->saveBatchScanIp({change}).isOk());

    const ScanIpModel stored = m_dao->getScanIpList({QStringLiteral("127.9.2.1")}, kFarm).value().first();
    QVERIFY(!stored.targetIp && !stored.mask && !stored.gateway && !stored.cpuType);
    QCOMPARE(stored.ip, change.ip);
}

void TestScanIpDao::failingSliceKeepsEarlierSlices()
{
    QSqlQuery trigger(m_db);
    // Makes one chosen row fail inside SQLite: ABORT undoes the statement that inserts the row
    // 'bad' and reports an error to the caller.
    QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tb_ip_parse "
                                        "WHEN NEW.ip = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QList<ScanIpModel> models;
    // Row 120 is the bad one. Rows 0 to 99 stay stored, rows 100 to 119 are lost although they
    // came before it, and rows 200 to 249 are not stored either. That leaves the 100 counted
    // below, so a failing slice is undone whole and ends the save.
    for (int i = 0; i < 250; ++i)
        models << address(i == 120 ? QStringLiteral("bad") : QStringLiteral("10.1.0.%1").arg(i % 250),
                          QStringLiteral("big"));
    QVERIFY(!m_dao->saveBatchScanIp(models).isOk());
    QCOMPARE(m_dao->selectCount(QStringLiteral("big"), kFarm).value(), 100);
}

// Values another program (or an older version) may have left in the table: a missing value
// reads as none, a text where a number belongs fails the list, as the record decoding says.
void TestScanIpDao::readsValuesOfEveryKind_data()
{
    // The SET part of an UPDATE run on the seeded row; empty leaves the row as init() saved it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<qint64>("port");
    QTest::newRow("as stored") << QString() << true << QStringLiteral("127.9.1.1") << qint64(4028);
    // -1 stands for "no port" here, matching the value_or(-1) in the test.
    QTest::newRow("no port") << QStringLiteral("port = NULL") << true << QStringLiteral("127.9.1.1") << qint64(-1);
    QTest::newRow("no address") << QStringLiteral("ip = NULL") << true << QStringLiteral("null") << qint64(4028);
    QTest::newRow("address as bytes") << QStringLiteral("ip = CAST('127.9.1.7' AS BLOB)") << true
                                      << QStringLiteral("127.9.1.7") << qint64(4028);
    QTest::newRow("port as digits") << QStringLiteral("port = '4029'") << true << QStringLiteral("127.9.1.1")
                                    << qint64(4029);
    // The last two values are fillers: the test returns before comparing them when the list is
    // expected to fail.
    QTest::newRow("port as a word") << QStringLiteral("port = 'many'") << false << QString() << qint64(0);
}

void TestScanIpDao::readsValuesOfEveryKind()
{
    QFETCH(QString, change);
    QFETCH(bool, ok);
    QFETCH(QString, ip);
    QFETCH(qint64, port);
    if (!change.isEmpty()) {
        QSqlQuery update(m_db);
        QVERIFY(update.exec(QStringLiteral("UPDATE tb_ip_parse SET ") + change + QStringLiteral(" WHERE ipSegment = '127.9.1.1'")));
    }
    const Result<QList<ScanIpModel>> read = m_dao->getScanIpList({QStringLiteral("127.9.1.1")}, kFarm);
    // Checked before value() is touched, so the rows are read only from a list that succeeded.
    QCOMPARE(read.isOk(), ok);
    if (!ok)
        return;
    QCOMPARE(read.value().size(), 1);
    const ScanIpModel &stored = read.value().first();
    QCOMPARE(stored.ip.value_or(QStringLiteral("null")), ip);
    QCOMPARE(stored.port.value_or(-1), port);
    QCOMPARE(stored.placeId, std::optional<QString>(kFarm));
    QVERIFY(stored.id.has_value());
}

QTEST_GUILESS_MAIN(TestScanIpDao)
#include "TestScanIpDao.moc"
