/*
 * Drives a PcHomeController over records stored through the machine DAO and checks its rows,
 * pager, selection and saved column preferences. Before each test function the tables are emptied,
 * two column preferences are removed and the same six records are stored; each test then builds
 * its own controller. onInit loads the preferences and the first rows, after which the tests call
 * the handlers that page events would trigger. Results are read back from the controller, its data
 * source and HiCache, which outlives a single test. Page navigation takes a zero-based page, while
 * pageIndex reports a one-based one.
 */
#include "FleetTestServices.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/HiConstant.h"
#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/DataGridController.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the row order, so one comparison checks the content, the order and the number of rows at
// once.
QStringList ipsOf(const QList<GridRow> &rows)
{
    QStringList ips;
    for (const GridRow &row : rows)
        ips.append(row.text(u"ip"));
    return ips;
}

} // namespace

// Paging, selection across pages, search and the column order of the fleet controller.
class TestPcHomeControllerTable : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the test functions, which all need these services.
    void initTestCase() { QVERIFY(FleetTestServices::setUp()); }
    void cleanupTestCase() { FleetTestServices::tearDown(); }

    // Runs again for each data row, so records and column preferences left by one run do not reach
    // the next.
    void init()
    {
        FleetTestServices::clearTables();
        // A column order saved by an earlier test would change what onInit loads.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::columnOrderKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::customColumnKey));
        // Five machines of the current farm, the third with a pool alarm, and one elsewhere.
        const QString current = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 1; i <= 5; ++i)
            records.append(FleetTestServices::machine(current, QStringLiteral("10.0.0.%1").arg(i), QStringLiteral("dna%1").arg(i)));
        // Repeats the first machine's address under another farm, so a query that ignored the farm
        // would show that address twice and count six records.
        records.append(FleetTestServices::machine(QStringLiteral("other-farm"), QStringLiteral("10.0.0.1"), QStringLiteral("dnaX")));
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
    }

    void keepsTheSelectionAcrossPages()
    {
        PcHomeController controller;
        controller.onInit();
        controller.onReady();
        // Splits the five records into pages of 2, 2 and 1.
        controller.changeRowsPerPage(2);
        QCOMPARE(ipsOf(controller.dataSource()->rows()), (QStringList{"10.0.0.1", "10.0.0.2"}));
        QSignalSpy updates(&controller, &PcHomeController::updated);

        // The first list holds rows to add to the selection, the second rows to take out of it.
        controller.handleTableListCheckBox(controller.dataSource()->rows(), {});
        QCOMPARE(updates.takeLast().at(0).toStringList(), QStringList{QStringLiteral("segment_button")});
        // The argument is zero-based: 1 opens the second page, where no row is selected yet
        // although two are on the first.
        controller.onPageNavigationEnd(1);
        QCOMPARE(ipsOf(controller.dataSource()->rows()), (QStringList{"10.0.0.3", "10.0.0.4"}));
        QVERIFY(controller.dataGridController()->selectedRows().isEmpty());
        controller.handleTableListCheckBox({controller.dataSource()->rows().at(1)}, {});
        controller.onPageNavigationEnd(0);

        // The grid's selection covers only the page shown, multipleMap the whole selection: back
        // on the first page the grid holds two rows, while the map also holds the fourth machine
        // from the second page.
        QCOMPARE(ipsOf(controller.dataGridController()->selectedRows()), (QStringList{"10.0.0.1", "10.0.0.2"}));
        QCOMPARE(ipsOf(controller.multipleMap().rows()), (QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.4"}));
        QCOMPARE(controller.pageIndex(), 1);

        // Taking out a row of this page must leave the one selected on the other page in the map.
        controller.handleTableListCheckBox({}, {controller.dataSource()->rows().at(0)});
        QCOMPARE(ipsOf(controller.multipleMap().rows()), (QStringList{"10.0.0.2", "10.0.0.4"}));
    }

    // The page shown is the page reloads return to: a refresh on page 3 stays there, and a
    // search starts again from page 1.
    void reloadsStayOnThePageShown()
    {
        PcHomeController controller;
        controller.onInit();
        controller.onReady();
        controller.changeRowsPerPage(2);
        controller.onPageNavigationEnd(2);
        QCOMPARE(controller.pageIndex(), 3);
        QCOMPARE(ipsOf(controller.dataSource()->rows()), QStringList{"10.0.0.5"});

        controller.refreshDataSource();
        QCOMPARE(controller.pageIndex(), 3);
        QCOMPARE(ipsOf(controller.dataSource()->rows()), QStringList{"10.0.0.5"});
        // The sequence counts over the whole list, not within the page: (3 - 1) * 2 + 1 = 5.
        QCOMPARE(controller.dataSource()->rows().first().value(u"sequence").toInt(), 5);

        // The search has to start from a later page, or its return to page 1 would not show.
        controller.onPageNavigationEnd(1);
        QCOMPARE(controller.pageIndex(), 2);
        controller.onSubmitted(QStringLiteral("10.0.0."));
        QCOMPARE(controller.pageIndex(), 1);
        QCOMPARE(ipsOf(controller.dataSource()->rows()), (QStringList{"10.0.0.1", "10.0.0.2"}));
    }

    void selectionCopyHoldsTheBareAddress()
    {
        // No onInit is needed: the selection works on the rows handed in, so nothing has to be
        // loaded.
        PcHomeController controller;
        GridRow row;
        row.cells = {{QStringLiteral("id"), qlonglong(7)}, {QStringLiteral("ip"), QStringLiteral("10.0.0.7-pool")}};

        controller.handleTableListCheckBox({row}, {});
        GridRow again = row;
        again.setValue(u"ip", QStringLiteral("10.0.0.99"));
        controller.handleTableListCheckBox({again}, {}); // an id already selected keeps its first copy

        // One entry is left: the "-pool" suffix was cut from the first copy, and the second, also
        // with id 7, changed nothing.
        QCOMPARE(ipsOf(controller.multipleMap().rows()), QStringList{QStringLiteral("10.0.0.7")});
    }

    void searchesOneOrSeveralAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ips");
        // A part may be an unfinished address, as here. A comma separates several parts, and an
        // empty text brings back the whole farm.
        QTest::newRow("one part") << "10.0.0." << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"};
        QTest::newRow("several parts") << "10.0.0.2,10.0.0.5" << QStringList{"10.0.0.2", "10.0.0.5"};
        QTest::newRow("empty text") << "" << QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"};
    }
    void searchesOneOrSeveralAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ips);
        PcHomeController controller;
        controller.onInit();
        // Gives the search a selection to drop and, with the next line, a page to reset.
        controller.handleTableListCheckBox(controller.dataSource()->rows(), {});
        controller.onPageNavigationEnd(1);

        controller.onSubmitted(text);

        QCOMPARE(ipsOf(controller.dataSource()->rows()), ips); // the other farm's 10.0.0.1 never shows
        QVERIFY(controller.multipleMap().isEmpty());
        QVERIFY(controller.dataGridController()->selectedRows().isEmpty());
        QCOMPARE(controller.pageIndex(), 1);
        // Numbering follows the result, not the table: with "several parts" the second machine
        // comes first and still gets 1.
        QCOMPARE(controller.dataSource()->rows().first().value(u"sequence").toLongLong(), 1);
    }

    void countsPages_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<double>("pages");
        // The count rounds up and is at least 1: 5 / 2 = 2.5 gives 3, 4 / 2 gives 2, and no
        // records still give one page.
        QTest::newRow("none") << 0 << 1.0;
        QTest::newRow("five at two a page") << 5 << 3.0;
        QTest::newRow("four at two a page") << 4 << 2.0;
    }
    void countsPages()
    {
        QFETCH(int, records);
        QFETCH(double, pages);
        // Removes the machines init stored, which would otherwise add to the count.
        FleetTestServices::clearTables();
        const QString current = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> list;
        for (int i = 0; i < records; ++i)
            list.append(FleetTestServices::machine(current, QStringLiteral("10.1.0.%1").arg(i), QStringLiteral("d%1").arg(i)));
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(list).isOk());
        PcHomeController controller;
        controller.onInit();
        controller.changeRowsPerPage(2);
        controller.onReady();
        QCOMPARE(controller.calculatePageCount(), pages);
    }

    void mergesTheSavedColumnOrder_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("merged");
        const QStringList defaults = HiConstant::initialColumnOrder();
        QStringList withoutTwo = defaults;
        withoutTwo.removeAll(QStringLiteral("status"));
        withoutTwo.removeAll(QStringLiteral("fanr"));
        QTest::newRow("two keys missing") << withoutTwo << defaults;
        // The two saved keys keep their relative order and each missing key goes in at its default
        // index: "sequence" at 1, and so on to "cpu" at 25, which leaves "id" last of 27.
        QStringList shortMerged{QStringLiteral("machineType")};
        shortMerged += defaults.mid(1, 25); // "sequence" .. "cpu"
        shortMerged += QStringLiteral("id");
        QTest::newRow("only two keys") << QStringList{"machineType", "id"} << shortMerged;
        QStringList reversed = defaults;
        // Reverses the copy in place, so defaults stays untouched. A saved order that lacks no key
        // must come through unchanged.
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("all keys reordered") << reversed << reversed;
    }
    void mergesTheSavedColumnOrder()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, merged);
        // Has to be stored before onInit, which reads the saved order.
        QVERIFY(HiCache::getInstance().setStringList(PrefKeys::columnOrderKey, saved));

        PcHomeController controller;
        controller.onInit();

        QCOMPARE(controller.columnOrder(), merged);
        QCOMPARE(controller.dataSource()->columnOrder(), merged);
        QCOMPARE(HiCache::getInstance().get<QStringList>(PrefKeys::columnOrderKey), saved); // not saved back
    }

    void firstStartSavesTheDefaults()
    {
        // init removed both column preferences, so this onInit finds none saved.
        PcHomeController controller;
        controller.onInit();
        controller.onReady();

        QCOMPARE(controller.columnOrder(), HiConstant::initialColumnOrder());
        // An unset key gives an empty optional, which equals no list, so this also shows that the
        // order was written.
        QCOMPARE(HiCache::getInstance().get<QStringList>(PrefKeys::columnOrderKey), HiConstant::initialColumnOrder());
        QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::customColumnKey).value_or(QString()).contains(QStringLiteral("\"columnPool\":true")));
        QCOMPARE(controller.tempUnit(), QStringLiteral(" °C "));
        // The sixth record belongs to the other farm and is not counted.
        QCOMPARE(controller.totalCount(), 5);
    }

    // A switch of the current farm (the settings console refreshes the table) counts the
    // new farm's records for the pager, both ways.
    void pagerCountsTheFarmSwitchedTo()
    {
        PlaceService &places = FleetTestServices::places();
        const QString first = FleetTestServices::currentPlaceId();
        Place second;
        second.id = QStringLiteral("pager-farm");
        second.placeName = QStringLiteral("pager farm");
        QVERIFY(places.doAddPlace(second));
        QList<MachineLogModel> records;
        for (int i = 1; i <= 3; ++i)
            records.append(FleetTestServices::machine(*second.id, QStringLiteral("10.2.0.%1").arg(i), QStringLiteral("s%1").arg(i)));
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());

        PcHomeController controller;
        controller.onInit();
        controller.onReady();
        // Adding a farm does not make it the current one, so the count is still that of the first.
        QCOMPARE(controller.totalCount(), 5);

        QVERIFY(places.changeCurrentPlace(*second.id));
        // The refresh has to renew the total together with the rows; a total kept from the first
        // load would still be 5.
        controller.refreshDataSource();
        QCOMPARE(controller.dataSource()->rows().size(), 3);
        QCOMPARE(controller.totalCount(), 3);

        QVERIFY(places.changeCurrentPlace(first));
        controller.refreshDataSource();
        QCOMPARE(controller.totalCount(), 5);
        // Deleted once the first farm is current again, because the tests that follow share these
        // services.
        QVERIFY(places.doDelPlace(second).isOk());
    }

    void unreadableColumnSwitchesAreKeptAside()
    {
        HiCache &cache = HiCache::getInstance();
        // The JSON text breaks off after the colon, so it cannot be parsed.
        QVERIFY(cache.setString(PrefKeys::customColumnKey, QStringLiteral("{\"columnPool\":")));
        PcHomeController controller;
        controller.onInit();

        // The controller falls back to the default switches, copies the text it could not parse to
        // the "_backup" key and writes the defaults under the original key.
        QCOMPARE(controller.customColumns(), CustomColumnsModel());
        QCOMPARE(cache.get<QString>(PrefKeys::customColumnKey + QStringLiteral("_backup")),
                 QStringLiteral("{\"columnPool\":"));
        QVERIFY(cache.get<QString>(PrefKeys::customColumnKey).value_or(QString()).startsWith(QStringLiteral("{\"columnDna\":true")));
    }

    void movesAColumnAndSavesTheOrder()
    {
        PcHomeController controller;
        controller.onInit();
        QSignalSpy updates(&controller, &PcHomeController::updated);

        // Column 2 is "ip". It is taken out and put back at index 5, so "elapsed", "ghsspd" and
        // "ghsavg" each move one place left and "temp" stays at 6.
        controller.reorderGridColumns(2, 5);

        const QStringList expected{"id", "sequence", "elapsed", "ghsspd", "ghsavg", "ip", "temp"};
        QCOMPARE(controller.columnOrder().mid(0, 7), expected);
        QCOMPARE(HiCache::getInstance().get<QStringList>(PrefKeys::columnOrderKey).value_or(QStringList()).mid(0, 7), expected);
        // Rows hold their cells in column order, so rows already loaded have to be rearranged as
        // well.
        QCOMPARE(controller.dataSource()->rows().first().cells.at(5).columnName, QStringLiteral("ip"));
        controller.reorderGridColumns(3, std::nullopt);
        QCOMPARE(updates.count(), 2); // announced also when nothing moved
        QCOMPARE(controller.columnOrder().mid(0, 7), expected);
    }

    void aFailedLoadIsShownOnceUntilALoadWorks()
    {
        PcHomeController controller;
        FakeFleetView view;
        controller.setView(&view);
        const PcTableDataSource::PageReader working = [](int page, int size, const QString &search) {
            return FleetTestServices::db().machineDao().getMachineLogList(FleetTestServices::currentPlaceId(), page,
                                                                          size, search);
        };
        // The reader looks at this flag on each call, so flipping it turns failure on and off
        // without replacing the reader.
        bool failing = true;
        controller.dataSource()->setPageReader([&](int page, int size, const QString &search) {
            return failing ? Result<QList<MachineLogModel>>::fail(QStringLiteral("disk gone")) : working(page, size, search);
        });

        // Five different calls run into the failing reader, and together they may raise only one
        // alert.
        controller.onInit();
        controller.onPageNavigationEnd(1);
        controller.onSubmitted(QStringLiteral("127.0.0.2"));
        controller.changeRowsPerPage(2);
        controller.refreshDataSource();
        QCOMPARE(view.alerts, QStringList{QStringLiteral(u"错误|机器数据无法读取: disk gone")});
        QVERIFY(controller.dataSource()->rows().isEmpty());

        failing = false;
        // The page size chosen during the failure is in force: two rows show. This working load
        // also re-arms the alert.
        controller.refreshDataSource();
        QCOMPARE(controller.dataSource()->rows().size(), 2);
        failing = true;
        controller.onPageNavigationEnd(1);
        QCOMPARE(view.alerts.size(), 2); // a new failure after a working load is told again
        QCOMPARE(controller.dataSource()->rows().size(), 2); // the rows shown stay
    }
};

// Runs on a QCoreApplication, without a GUI. The moc output is included below because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPcHomeControllerTable)
#include "TestPcHomeControllerTable.moc"
