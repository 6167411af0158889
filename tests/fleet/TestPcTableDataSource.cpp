/*
 * Checks the table model that turns machine records into grid rows, using readers written as
 * lambdas in place of the database. A test hands its reader to the constructor, loads a page and
 * compares the rows, the column order and the model signals. The reader's Result decides the
 * outcome: records replace the rows, a failure leaves them alone. HiCache is the one state shared
 * between tests, and here it supplies the temperature unit that is read during a load.
 */
#include "fleet/PcTableDataSource.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Leaves the other optional fields unset, so their cells can be checked for null. Without execType
// the record carries no alarm.
MachineLogModel record(qint64 id, const QString &ip, std::optional<QString> execType = std::nullopt)
{
    MachineLogModel model;
    model.id = id;
    model.ip = ip;
    model.execType = std::move(execType);
    model.machineType = QStringLiteral(u"蚂蚁矿机");
    model.updateAt = 1700000000000;
    return model;
}

} // namespace

// Covers cell building, failed reads, temperature units and column moves, each test with its own
// source and reader.
class TestPcTableDataSource : public QObject
{
    Q_OBJECT

private slots:
    // Qt derives per-application storage locations from these two names, so they are set before
    // HiCache::preInit runs.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("dorvik-test"));
        QCoreApplication::setApplicationName(QStringLiteral("test_pc_table_data_source"));
        QVERIFY(HiCache::preInit().isOk());
    }

    void buildsCellsByKeyWithSequenceAndAlarmSuffix()
    {
        QList<int> pages;
        PcTableDataSource source([&](int page, int, const QString &) {
            pages.append(page);
            // The ids are out of order on purpose of the check: rows must keep the order the
            // reader returned. The alarm texts cover "12", "2" and a null string.
            return Result<QList<MachineLogModel>>::ok({record(7, QStringLiteral("127.0.0.7"), QStringLiteral("12")),
                                                       record(3, QStringLiteral("127.0.0.3"), QStringLiteral("2")),
                                                       record(4, QStringLiteral("127.0.0.4"), QString())});
        });
        // Watches the model's signals and indexes during the load and reports a breach of the item
        // model rules as a test failure.
        QAbstractItemModelTester tester(&source);

        QVERIFY(source.loadPage(3, 500).isOk());

        QCOMPARE(pages, QList<int>{3});
        QCOMPARE(source.rowCount(), 3);
        QCOMPARE(source.columnCount(), 27);
        const GridRow &first = source.rows().at(0);
        // The first row of page 3 at 500 a page is (3 - 1) * 500 + 1 = 1001, so the third row is
        // 1003.
        QCOMPARE(first.value(u"sequence").toLongLong(), 1001);
        QCOMPARE(first.id(), 7);
        QCOMPARE(first.text(u"ip"), QStringLiteral("127.0.0.7-pool")); // a pool alarm wins
        QCOMPARE(source.rows().at(1).text(u"ip"), QStringLiteral("127.0.0.3-temp"));
        QCOMPARE(source.rows().at(2).text(u"ip"), QStringLiteral("127.0.0.4"));
        QCOMPARE(source.rows().at(2).value(u"sequence").toLongLong(), 1003);
        QCOMPARE(first.value(u"updateAt").toLongLong(), 1700000000000);
        // The cell keeps the stored label the workers test; the display translates it.
        QCOMPARE(first.text(u"machineType"), QStringLiteral(u"蚂蚁矿机"));
        const int typeColumn = static_cast<int>(source.columnOrder().indexOf(QStringLiteral("machineType")));
        QCOMPARE(source.data(source.index(0, typeColumn)).toString(), QStringLiteral("Antminer"));
        // A field the record leaves unset becomes a null value, not an empty text or a zero.
        QVERIFY(first.value(u"cpu").isNull());
    }

    void failedReadKeepsTheRows()
    {
        bool fail = false;
        PcTableDataSource source([&](int, int, const QString &) {
            if (fail)
                return Result<QList<MachineLogModel>>::fail(QStringLiteral("disk I/O error"));
            return Result<QList<MachineLogModel>>::ok({record(1, QStringLiteral("127.0.0.1"))});
        });
        QVERIFY(source.fetchInitialData(1, 500).isOk());
        // Created after the working load, so the spy counts only resets caused by the failed
        // reads.
        QSignalSpy resets(&source, &QAbstractItemModel::modelReset);
        fail = true;

        QVERIFY(!source.loadPage(2, 500, QStringLiteral("127.0.0.9")).isOk());
        QVERIFY(!source.fetchInitialData(1, 500).isOk());

        QCOMPARE(source.rowCount(), 1);
        QCOMPARE(resets.count(), 0);
    }

    void temperaturesFollowTheUnitAtLoadTime_data()
    {
        QTest::addColumn<std::optional<int>>("unit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no preference") << std::optional<int>() << "50 60";
        QTest::newRow("Celsius") << std::optional<int>(1) << "50 60";
        // Each number in the text is converted by itself: 50 * 9 / 5 + 32 = 122 and 60 * 9 / 5 +
        // 32 = 140, with two decimals. Celsius text passes through unchanged.
        QTest::newRow("Fahrenheit") << std::optional<int>(2) << "122.00 140.00";
    }
    void temperaturesFollowTheUnitAtLoadTime()
    {
        QFETCH(std::optional<int>, unit);
        QFETCH(QString, shown);
        HiCache &cache = HiCache::getInstance();
        if (unit)
            QVERIFY(cache.setInt(PrefKeys::tempUnitKey, *unit));
        else
            QVERIFY(cache.remove(PrefKeys::tempUnitKey));
        PcTableDataSource source([](int, int, const QString &) {
            QList<MachineLogModel> records{record(1, QStringLiteral("127.0.0.1")), record(2, QStringLiteral("127.0.0.2"))};
            for (MachineLogModel &model : records) {
                model.temp = QStringLiteral("50 60");
                model.mtmax = QStringLiteral("50 60");
            }
            return Result<QList<MachineLogModel>>::ok(records);
        });

        QVERIFY(source.loadPage(1, 500).isOk());
        // The rows must still show the converted text, which proves that conversion happens in the
        // load and not when a cell is read.
        QVERIFY(cache.remove(PrefKeys::tempUnitKey)); // a later change waits for the next load

        for (const GridRow &row : source.rows()) {
            QCOMPARE(row.text(u"temp"), shown);
            QCOMPARE(row.text(u"mtmax"), shown);
        }
    }

    void movesAColumnInTheOrderAndInEveryRow()
    {
        PcTableDataSource source([](int, int, const QString &) {
            return Result<QList<MachineLogModel>>::ok({record(1, QStringLiteral("127.0.0.1")),
                                                       record(2, QStringLiteral("127.0.0.2"))});
        });
        QVERIFY(source.loadPage(1, 500).isOk());

        // "ip" goes from 2 to 5 and "elapsed" closes the gap at 2. The order list and the cells of
        // each row must move together, or values would appear under the wrong column.
        source.moveColumn(2, 5);

        QCOMPARE(source.columnOrder().mid(0, 7),
                 (QStringList{"id", "sequence", "elapsed", "ghsspd", "ghsavg", "ip", "temp"}));
        for (const GridRow &row : source.rows()) {
            QCOMPARE(row.cells.at(5).columnName, QStringLiteral("ip"));
            QCOMPARE(row.cells.at(2).columnName, QStringLiteral("elapsed"));
        }
    }
};

// No GUI is needed, since the model is read directly and never shown in a view.
QTEST_GUILESS_MAIN(TestPcTableDataSource)
#include "TestPcTableDataSource.moc"
