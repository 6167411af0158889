/*
 * Compares what MachineLogDao returns with results worked out in plain C++ from the raw rows.
 * initTestCase fills one in-memory database, whose rows the paging, counting and query-plan tests
 * share without changing them. For a page, rowsOf reads the whole table, expectedPage filters,
 * sorts and cuts it, and the outcome is compared with the DAO's page as address#id strings. The
 * test of pages near the end writes as it goes, so it works on a temporary file of its own with
 * two connections.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/db/MachineLogTable.h"
#include "core/db/SqliteStatement.h"

// The pages, counts and address searches of the machine-log store against a plain model of
// what they must give, on a seeded table of mixed alarms and farms whose rows were replaced,
// re-saved and deleted on the way, so the indexes behind the queries must have kept in step.
namespace {

const QString kFarm = QStringLiteral("farm-a");
const QString kOtherFarm = QStringLiteral("farm-b");

// LIKE's notion of case: ASCII letters only.
QString asciiLower(const QString &text)
{
    // QString::toLower would also turn Ä into ä and so expect matches that LIKE does not give.
    // Here 'A' (65) becomes 'a' (97) and Ä stays as it is.
    QString lower = text;
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

bool hasAlarm(const MachineLogModel &record)
{
    return record.execType && !record.execType->isEmpty();
}

// The expected page: the farm's rows (filtered) with alarms first, then by id.
QStringList expectedPage(QList<MachineLogModel> rows, const QString &search, int page, int pageSize)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const MachineLogModel &row) {
                                  // Rows without an address are dropped even when nothing is
                                  // searched for, which also makes the dereferences of ip below
                                  // valid.
                                  if (row.placeId != kFarm || !row.ip)
                                      return true;
                                  if (search.isEmpty())
                                      return false;
                                  // A comma turns the search into a list of whole addresses,
                                  // compared exactly and with case. Without one it is a substring
                                  // test that folds ASCII case.
                                  if (search.contains(u','))
                                      return !search.split(u',').contains(*row.ip);
                                  return !asciiLower(*row.ip).contains(asciiLower(search));
                              }),
               rows.end());
    // Ids are unique in the table, so alarm and then id give one fixed order to compare against.
    // Each row needs an id here, which rows read back from the table have.
    std::stable_sort(rows.begin(), rows.end(), [](const MachineLogModel &a, const MachineLogModel &b) {
        if (hasAlarm(a) != hasAlarm(b))
            return hasAlarm(a);
        return *a.id < *b.id;
    });
    QStringList ips;
    // With 20 rows a page, page 0 gives 20 * -1 = -20, raised to 0, so it equals page 1; page 4
    // skips 60 rows. A skip past the end leaves the page empty.
    const qsizetype skip = qMax(0, pageSize * (page - 1));
    for (qsizetype i = skip; i < rows.size() && i < skip + pageSize; ++i)
        ips << QStringLiteral("%1#%2").arg(*rows.at(i).ip).arg(*rows.at(i).id);
    return ips;
}

// Must build the same address#id text as expectedPage. A missing address or id becomes "null" or
// -1, so it shows as a mismatch instead of an invalid dereference.
QStringList idsOf(const QList<MachineLogModel> &records)
{
    QStringList ips;
    for (const MachineLogModel &record : records)
        ips << QStringLiteral("%1#%2").arg(record.ip.value_or(QStringLiteral("null"))).arg(record.id.value_or(-1));
    return ips;
}

// Leaves id unset for the database to assign. execType is set even for an empty alarm, so a record
// without any value has to be made by the caller, as initTestCase does with nullopt.
MachineLogModel machine(const QString &ip, const QString &dna, const QString &placeId, const QString &alarm)
{
    MachineLogModel record;
    record.placeId = placeId;
    record.ip = ip;
    record.dna = dna;
    record.execType = alarm;
    return record;
}

} // namespace

class TestMachineLogQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pagesAndSearchesMatchTheModel_data();
    void pagesAndSearchesMatchTheModel();
    void countsTheFarm();
    void pagesFromTheEndFollowEveryWrite();
    void pageQueryReadsTheIndexInOrder_data();
    void pageQueryReadsTheIndexInOrder();

private:
    QList<MachineLogModel> storedRows() const { return rowsOf(m_db); }
    static QList<MachineLogModel> rowsOf(const QSqlDatabase &db);

    QSqlDatabase m_db;
    std::unique_ptr<MachineLogDao> m_dao;
};

void TestMachineLogQueries::initTestCase()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("queries"));
    // An in-memory database belongs to its one connection, so a DAO that is to see these rows has
    // to be built on m_db.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    m_dao = std::make_unique<MachineLogDao>(m_db);

    // 600 rows over two farms: one in seven alarmed ("1", "2"), the others with an empty or
    // no alarm, addresses with upper-case letters, "%", "_" and a non-ASCII letter.
    QList<MachineLogModel> records;
    for (int i = 0; i < 600; ++i) {
        const QString alarm = i % 7 == 0 ? QString::number(1 + i % 2) : QString();
        QString ip = QStringLiteral("10.%1.%2.%3").arg(i % 3).arg(i / 100).arg(i % 100);
        if (i % 50 == 1)
            ip = QStringLiteral("Rig-%1_A%2").arg(i).arg(i % 2 ? u'%' : u'x');
        if (i % 97 == 3)
            ip = QStringLiteral(u"ÄBC-%1").arg(i);
        MachineLogModel record = machine(ip, QStringLiteral("dna-%1").arg(i), i % 4 == 3 ? kOtherFarm : kFarm, alarm);
        if (i % 11 == 0)
            record.execType = std::nullopt;
        records << record;
    }
    QVERIFY(m_dao->saveBatchMachineLog(records).isOk());

    // Replace by DNA under a new address, re-save a row under its id, delete the other farm's
    // rows and bring a few of them back.
    QList<MachineLogModel> moved;
    // The 17 rows 0, 37, ..., 592 keep their DNA but all go to kFarm. Four of them (111, 259, 407
    // and 555) were in the other farm, so kFarm grows from 450 to 454 rows.
    for (int i = 0; i < 600; i += 37)
        moved << machine(QStringLiteral("10.9.%1.1").arg(i), QStringLiteral("dna-%1").arg(i), kFarm, QStringLiteral("2"));
    QVERIFY(m_dao->saveBatchMachineLog(moved).isOk());
    MachineLogModel resaved = m_dao->getMachineLogList(kFarm, 2, 20).value().first();
    resaved.ip = QStringLiteral("10.8.8.8");
    QVERIFY(m_dao->saveMachineLog(resaved).isOk());
    QVERIFY(m_dao->cleanMachineLog(kOtherFarm).isOk());
    QVERIFY(m_dao->saveBatchMachineLog({machine(QStringLiteral("10.0.1.10"), QStringLiteral("b-1"), kOtherFarm, {}),
                                        machine(QStringLiteral("10.0.1.11"), QStringLiteral("b-2"), kOtherFarm, {})})
                .isOk());
}

void TestMachineLogQueries::cleanupTestCase()
{
    // Whatever holds the connection has to go before removeDatabase, which otherwise warns that it
    // is still in use: first the DAO, then the m_db handle, replaced by an empty one.
    m_dao.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("queries"));
}

QList<MachineLogModel> TestMachineLogQueries::rowsOf(const QSqlDatabase &db)
{
    QList<MachineLogModel> rows;
    Result<SqliteStatement> prepared = SqliteStatement::prepare(db, QStringLiteral("SELECT * FROM tb_machine_log"));
    if (!prepared)
        return rows;
    SqliteStatement query = std::move(prepared).value();
    const MachineLogTable::RowReader reader(query);
    // A row that cannot be read is left out, and shows as a difference from the model.
    while (query.next().value()) {
        if (!reader.read(query, rows.emplace_back()))
            rows.removeLast();
    }
    return rows;
}

void TestMachineLogQueries::pagesAndSearchesMatchTheModel_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pageSize");

    QTest::newRow("first page") << "" << 1 << 20;
    QTest::newRow("page zero is the first") << "" << 0 << 20;
    // The seed leaves 74 alarmed rows in kFarm, so this page, rows 61 to 80, holds the last 14 of
    // them and then the first 6 without an alarm.
    QTest::newRow("a middle page across the alarm boundary") << "" << 4 << 20;
    // 454 rows fill 22 pages of 20, which leaves 14 for this one.
    QTest::newRow("last, short page") << "" << 23 << 20;
    QTest::newRow("past the end") << "" << 99 << 20;
    QTest::newRow("one big page") << "" << 1 << 1000;
    QTest::newRow("address part") << "10.1." << 1 << 500;
    QTest::newRow("address part, second page") << "0.2." << 2 << 10;
    QTest::newRow("two characters") << ".9" << 1 << 500;
    QTest::newRow("one character") << "7" << 1 << 500;
    QTest::newRow("ASCII case folds") << "rig-" << 1 << 500;
    QTest::newRow("non-ASCII case does not") << QStringLiteral(u"äbc") << 1 << 500;
    QTest::newRow("non-ASCII exact") << QStringLiteral(u"ÄBC-") << 1 << 500;
    QTest::newRow("percent is a plain character") << "_A%" << 1 << 500;
    QTest::newRow("lone percent") << "%" << 1 << 500;
    QTest::newRow("underscore is a plain character") << "1_a" << 1 << 500;
    // No stored address contains this text, so the expected page is empty; as a wildcard the
    // underscore would match the 10.0 addresses.
    QTest::newRow("underscore never stands for a dot") << "10_0" << 1 << 500;
    QTest::newRow("quote and backslash") << "\\\"x'" << 1 << 500;
    QTest::newRow("moved address") << "10.9." << 1 << 500;
    QTest::newRow("re-saved address") << "10.8.8.8" << 1 << 500;
    QTest::newRow("other farm's address") << "10.0.1.1" << 1 << 500;
    QTest::newRow("address list") << "10.0.0.0,10.1.0.1,10.0.1.10,10.8.8.8" << 1 << 500;
}

void TestMachineLogQueries::pagesAndSearchesMatchTheModel()
{
    QFETCH(QString, search);
    QFETCH(int, page);
    QFETCH(int, pageSize);

    // A store that has not counted the farm reads forwards; one that has may read from the end.
    const QStringList expected = expectedPage(storedRows(), search, page, pageSize);
    const MachineLogDao uncounted(m_db);
    const Result<QList<MachineLogModel>> forwards = uncounted.getMachineLogList(kFarm, page, pageSize, search);
    QVERIFY2(forwards.isOk(), qPrintable(forwards.error()));
    QCOMPARE(idsOf(forwards.value()), expected);
    QVERIFY(m_dao->selectCount(kFarm).isOk());
    const Result<QList<MachineLogModel>> counted = m_dao->getMachineLogList(kFarm, page, pageSize, search);
    QVERIFY2(counted.isOk(), qPrintable(counted.error()));
    QCOMPARE(idsOf(counted.value()), expected);
}

void TestMachineLogQueries::countsTheFarm()
{
    const QList<MachineLogModel> rows = storedRows();
    const qint64 farmRows = std::count_if(rows.begin(), rows.end(), [](const MachineLogModel &row) { return row.placeId == kFarm; });
    QCOMPARE(m_dao->selectCount(kFarm).value(), farmRows);
    QCOMPARE(m_dao->selectCount(kOtherFarm).value(), 2);
    QCOMPARE(m_dao->selectCount().value(), rows.size());
}

// A count kept by the store must not outlive a write: its own, another connection's, a
// delete. Each step changes the farm's size and order; the pages near the end must follow.
void TestMachineLogQueries::pagesFromTheEndFollowEveryWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two connections can share a file, whereas each would get its own empty :memory: database.
    const QString file = dir.filePath(QStringLiteral("log.db"));
    QSqlDatabase mine = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mine"));
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    // Declared before the two DAOs, so it runs after they are destroyed, also when a check returns
    // early, and before dir deletes the file.
    const auto remove = qScopeGuard([&] {
        mine = QSqlDatabase();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("mine"));
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    });
    mine.setDatabaseName(file);
    other.setDatabaseName(file);
    QVERIFY(mine.open() && other.open());
    MachineLogDao dao(mine);
    MachineLogDao otherDao(other);

    // The DNA comes from the index, so ranges that do not overlap add rows without replacing any:
    // 95, then 95 + 7 = 102, then 102 + 13 = 115.
    const auto batch = [](int from, int count, const QString &alarm) {
        QList<MachineLogModel> records;
        for (int i = from; i < from + count; ++i)
            records << machine(QStringLiteral("10.7.0.%1").arg(i), QStringLiteral("end-%1").arg(i), kFarm, alarm);
        return records;
    };
    // A failing QVERIFY2 returns only from this lambda: the failure is recorded, but the steps
    // after the call still run.
    const auto checkTheLastPages = [&](const char *step) {
        const QList<MachineLogModel> rows = rowsOf(mine);
        const int farmRows = int(std::count_if(rows.begin(), rows.end(), [](const MachineLogModel &r) { return r.placeId == kFarm; }));
        // With 95 rows this covers pages 8 to 11: two full ones, one with 5 rows and an empty one.
        // Once the farm is deleted it runs from -1 to 2, all empty.
        for (int page = farmRows / 10 - 1; page <= farmRows / 10 + 2; ++page) {
            const Result<QList<MachineLogModel>> got = dao.getMachineLogList(kFarm, page, 10);
            QVERIFY2(got.isOk(), step);
            QVERIFY2(idsOf(got.value()) == expectedPage(rows, {}, page, 10), qPrintable(QStringLiteral("%1, page %2").arg(QLatin1String(step)).arg(page)));
        }
    };

    QVERIFY(dao.saveBatchMachineLog(batch(0, 95, {})).isOk());
    QCOMPARE(dao.selectCount(kFarm).value(), 95);
    checkTheLastPages("counted");
    // The pages are checked before the next selectCount, so the last count asked of dao is still
    // the 95 from before this write. The alarmed rows sort first and push the others 7 places
    // back.
    QVERIFY(otherDao.saveBatchMachineLog(batch(200, 7, QStringLiteral("1"))).isOk());
    checkTheLastPages("another connection added alarmed rows");
    QCOMPARE(dao.selectCount(kFarm).value(), 102);
    QVERIFY(dao.saveBatchMachineLog(batch(300, 13, {})).isOk());
    checkTheLastPages("this connection added rows");
    QCOMPARE(dao.selectCount(kFarm).value(), 115);
    QVERIFY(otherDao.cleanMachineLog(kFarm).isOk());
    checkTheLastPages("another connection deleted the farm");
}

void TestMachineLogQueries::pageQueryReadsTheIndexInOrder_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("forwards") << MachineLogTable::pageStatement(MachineLogTable::PageFilter::None);
    QTest::newRow("from the end") << MachineLogTable::reversePageStatement();
}

void TestMachineLogQueries::pageQueryReadsTheIndexInOrder()
{
    QFETCH(QString, statement);
    QSqlQuery plan(m_db);
    QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement));
    // Qt refuses to run a statement whose placeholders are not all bound, so the values are needed
    // although only the plan is read.
    plan.addBindValue(kFarm);
    plan.addBindValue(20);
    plan.addBindValue(980);
    QVERIFY(plan.exec());
    QStringList steps;
    while (plan.next())
        steps << plan.value(QStringLiteral("detail")).toString();
    const QString text = steps.join(u'\n');
    QVERIFY2(text.contains(QLatin1String("tb_machine_log_page_idx")), qPrintable(text));
    // SQLite names a temporary B-tree when it has to sort the rows itself, that is, when the index
    // did not supply the page order.
    QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestMachineLogQueries)
#include "TestMachineLogQueries.moc"
