/*
 * Tests the home page's view model together with the hash rate distribution and the table data
 * source that work on its lists. Tests that need records store them in the test database first,
 * then create a HomeViewModel and call doInit, which loads the first page and the rates for the
 * report. Paging, search and reloads are then driven on the same object. The database is the state
 * the tests share, so it is emptied between them. The data source tests also put the view model in
 * the ServiceRegistry before they construct the source, which is not handed one directly.
 */
#include "compact/HashrateDistribution.h"
#include "compact/HomeViewModel.h"
#include "compact/MachineLogDataSource.h"
#include "compact/CompactTestData.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// Outer boundary of a range list. With -inf and inf at the ends, a finite rate lies inside the
// list however extreme an outlier is.
constexpr double inf = std::numeric_limits<double>::infinity();

// Sorts the addresses so that a comparison does not depend on the order the search returns. A
// record without an address adds an empty string rather than being skipped, so it would still show
// up as a difference.
QStringList addressesOf(const QList<MachineLogModel> &records)
{
    QStringList addresses;
    for (const MachineLogModel &record : records)
        addresses.append(record.ip.value_or(QString()));
    addresses.sort();
    return addresses;
}

} // namespace

class TestHomeViewModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
    }

    void cleanupTestCase() { FleetTestServices::tearDown(); }

    // Qt Test calls this before every test function and again before every data row, so a row
    // never sees the records of the row before it.
    void init() { FleetTestServices::clearTables(); }

    // The three inner boundaries expected here are the sorted rates at positions n/4, n/2 and
    // 3n/4, rounded down. Eight rates give positions 2, 4 and 6, which in the outliers row are
    // 98.1, 99.5 and 101.0; the 9000.0 at the end moves none of them.
    void calculateRanges_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<QList<double>>("ranges");
        // No rates give no boundaries at all, not a list holding just the two infinities.
        QTest::newRow("empty") << QList<double>{} << QList<double>{};
        // With a single rate all three positions are 0, so the value is repeated and the list
        // keeps its five entries.
        QTest::newRow("one value") << QList<double>{95.4} << QList<double>{-inf, 95.4, 95.4, 95.4, inf};
        QTest::newRow("equal values") << QList<double>{7.0, 7.0, 7.0} << QList<double>{-inf, 7.0, 7.0, 7.0, inf};
        QTest::newRow("four values") << QList<double>{0, 50.0, 100.0, 150.0}
                                     << QList<double>{-inf, 50.0, 100.0, 150.0, inf};
        QTest::newRow("outliers") << QList<double>{0, 0, 98.1, 99.0, 99.5, 100.2, 101.0, 9000.0}
                                  << QList<double>{-inf, 98.1, 99.5, 101.0, inf};
    }

    void calculateRanges()
    {
        QFETCH(QList<double>, rates);
        QFETCH(QList<double>, ranges);
        QCOMPARE(HomeViewModel::calculateRanges(rates), ranges);
    }

    // Range 0 holds the idle machines, and the other three are split at the third and fourth
    // boundaries. For 0, 50, 100 and 150 the boundaries are -inf, 50, 100, 150, inf: 50 falls
    // below 100 into range 1, 100 opens range 2 and 150 opens range 3. The boundary 50 itself does
    // not appear in the legend.
    void distributionCountsEachRateOnce_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<QStringList>("percents");
        QTest::addColumn<QStringList>("legend");
        QTest::newRow("quartiles") << QList<double>{0, 50.0, 100.0, 150.0}
                                   << QStringList{"25.0%", "25.0%", "25.0%", "25.0%"}
                                   << QStringList{"0", "0 - 100.0", "100.0 - 150.0", ">= 150.0"};
        // All boundaries are 95.4 here. The rate equals the lower limit of the last range and is
        // counted there, which leaves the range from 95.4 to 95.4 empty.
        QTest::newRow("one machine") << QList<double>{95.4} << QStringList{"0.0%", "0.0%", "0.0%", "100.0%"}
                                     << QStringList{"0", "0 - 95.4", "95.4 - 95.4", ">= 95.4"};
        // Zero also satisfies ">= 0.0", yet it has to be counted as idle only. Counting it in both
        // ranges would make the percentages add up to 200.
        QTest::newRow("one idle machine") << QList<double>{0} << QStringList{"100.0%", "0.0%", "0.0%", "0.0%"}
                                          << QStringList{"0", "0 - 0.0", "0.0 - 0.0", ">= 0.0"};
        QTest::newRow("outliers") << QList<double>{0, 0, 98.1, 99.0, 99.5, 100.2, 101.0, 9000.0}
                                  << QStringList{"25.0%", "25.0%", "25.0%", "25.0%"}
                                  << QStringList{"0", "0 - 99.5", "99.5 - 101.0", ">= 101.0"};
    }

    // The sum of the counts is checked besides the texts, because a rate that was missed or
    // counted twice could be hidden by the rounding of the percentages.
    void distributionCountsEachRateOnce()
    {
        QFETCH(QList<double>, rates);
        QFETCH(QStringList, percents);
        QFETCH(QStringList, legend);
        const HashrateDistribution distribution(rates, HomeViewModel::calculateRanges(rates));
        QStringList shownPercents;
        QStringList shownLegend;
        int counted = 0;
        for (int range = 0; range < HashrateDistribution::rangeCount; ++range) {
            shownPercents.append(distribution.percentText(range));
            shownLegend.append(distribution.legendText(range));
            counted += distribution.count(range);
        }
        QCOMPARE(shownPercents, percents);
        QCOMPARE(shownLegend, legend);
        QCOMPARE(counted, int(rates.size()));
    }

    // Follows the empty case through the whole chain: no records, no rates, and a distribution
    // that reports itself empty.
    void emptyFarmGivesAnEmptyReport()
    {
        HomeViewModel home;
        home.doInit();
        QVERIFY(home.machineList().isEmpty());
        QVERIFY(home.powerList().isEmpty());
        QVERIFY(HashrateDistribution(home.powerList(), home.rangeList()).isEmpty());
    }

    // The machine list covers the current farm only, while the rates cover all farms: three
    // machines are listed but four rates are reported.
    void reportCountsEveryFarmAndRoundsTinyRatesToZero()
    {
        const QString here = FleetTestServices::currentPlaceId();
        CompactTestData::store(here, 3);
        MachineLogModel tiny = FleetTestServices::machine(QStringLiteral("other-farm"), QStringLiteral("127.137.9.1"),
                                                          QStringLiteral("tiny"));
        // Rounded to one decimal, 0.04 becomes 0.0, so this machine counts as idle in range 0. It
        // is stored last, yet its rate is expected first, ahead of the three of 100.0.
        tiny.ghsspd = QStringLiteral("0.04");
        QVERIFY(FleetTestServices::db().machineDao().saveMachineLog(tiny));
        HomeViewModel home;
        QSignalSpy updates(&home, &HomeViewModel::updated);
        home.doInit();
        QCOMPARE(home.machineList().size(), 3);
        QCOMPARE(home.powerList(), (QList<double>{0.0, 100.0, 100.0, 100.0}));
        QCOMPARE(home.rangeList().size(), 5);
        // Both ids must arrive in one emission, so the expected argument list holds a single
        // string list with the two of them.
        QVERIFY(updates.contains(QVariantList{QStringList{HomeViewModel::chartId, HomeViewModel::reportId}}));
        QCOMPARE(HashrateDistribution(home.powerList(), home.rangeList()).count(0), 1);
    }

    // The 45 records of this farm arrive as pages of 20, 20 and 5. The five of the other farm must
    // neither appear nor lengthen the last page.
    void loadingMoreReachesTheLastRecordExactlyOnce()
    {
        const QString here = FleetTestServices::currentPlaceId();
        CompactTestData::store(here, 45);
        CompactTestData::store(QStringLiteral("other-farm"), 5, 1000);
        HomeViewModel home;
        home.doInit();
        QCOMPARE(home.machineList().size(), 20);
        QCOMPARE(home.loadData(true).size(), 20);
        QCOMPARE(home.loadData(true).size(), 5);
        QCOMPARE(home.pageIndex(), 3);
        // Past the end: nothing more, the page stays.
        QVERIFY(home.loadData(true).isEmpty());
        QCOMPARE(home.pageIndex(), 3);
        // 45 distinct ids in a list of 45 entries show that no record was repeated or skipped
        // where two pages meet.
        QSet<qint64> ids;
        for (const MachineLogModel &record : home.machineList()) {
            QCOMPARE(record.placeId, here);
            ids.insert(*record.id);
        }
        QCOMPARE(ids.size(), 45);
        QCOMPARE(home.machineList().size(), 45);
        // A reload starts at the first page again.
        QCOMPARE(home.loadData().size(), 20);
        QCOMPARE(home.machineList().size(), 20);
        QCOMPARE(home.pageIndex(), 1);
    }

    // An empty result leaves the page index at 0, so the next load asks for page 1. Had the empty
    // page been counted, that load would ask for page 2 and miss the two records stored in
    // between.
    void emptyFirstPageLetsTheNextLoadAskPageOne()
    {
        HomeViewModel home;
        home.doInit();
        QCOMPARE(home.pageIndex(), 0);
        CompactTestData::store(FleetTestServices::currentPlaceId(), 2);
        QCOMPARE(home.loadData(true).size(), 2);
        QCOMPARE(home.pageIndex(), 1);
    }

    void searchMatchesAddressesLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("underscore") << "1_2" << QStringList{"127.137.1_2.9"};
        QTest::newRow("percent") << "7%1" << QStringList{"127.137%1.8"};
        QTest::newRow("part of addresses") << "137.0.1"
                                           << QStringList{"127.137.0.1", "127.137.0.10", "127.137.0.102"};
        QTest::newRow("two exact addresses") << "127.137.0.2,127.137.0.10"
                                             << QStringList{"127.137.0.10", "127.137.0.2"};
        QTest::newRow("trimmed") << "  127.137.0.3  " << QStringList{"127.137.0.3"};
    }

    void searchMatchesAddressesLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        const QString here = FleetTestServices::currentPlaceId();
        CompactTestData::store(here, 10);
        CompactTestData::storeOne(here, QStringLiteral("127.137.1_2.9"), QStringLiteral("odd1"));
        CompactTestData::storeOne(here, QStringLiteral("127.137%1.8"), QStringLiteral("odd2"));
        // Would match "1_2" if "_" stood for any character.
        CompactTestData::storeOne(here, QStringLiteral("127.137.0.102"), QStringLiteral("odd3"));
        HomeViewModel home;
        home.doInit();
        home.search(text);
        QCOMPARE(home.searchContent(), text.trimmed());
        QCOMPARE(addressesOf(home.machineList()), found);
        // A blank search lists the whole farm.
        home.search(QStringLiteral("   "));
        // Ten regular records and the three odd ones; all 13 fit on the first page of 20.
        QCOMPARE(home.machineList().size(), 13);
    }

    void togglesKeepTheirRules()
    {
        HomeViewModel home;
        QSignalSpy flags(&home, &HomeViewModel::flagsChanged);
        // Selecting card 3 a second time with true must not add it twice, and the ids keep the
        // order in which they were first selected.
        home.multipleChoice(true);
        home.selectedMachineCard(3, true);
        home.selectedMachineCard(7, true);
        home.selectedMachineCard(3, true);
        QCOMPARE(home.selectedIds(), (QList<qint64>{3, 7}));
        QCOMPARE(home.actionPressed(QStringLiteral("3")).message, QStringLiteral(u"当前已经选择的Card : [3, 7]"));
        QCOMPARE(home.actionPressed(QStringLiteral("3")).title, QStringLiteral(u"重启"));
        // Without an explicit value the call flips the card's state, so the selected card 3 is
        // removed.
        home.selectedMachineCard(3, std::nullopt);
        QCOMPARE(home.selectedIds(), (QList<qint64>{7}));

        // Switching to the table closes the filter bar and drops the selection made on the cards.
        home.filterAction(true);
        home.switchView(true);
        QVERIFY(home.isTableView());
        QVERIFY(!home.isShowFilterBar());
        QVERIFY(home.selectedIds().isEmpty());

        home.selectedMachineCard(5, true);
        home.multipleChoice(false);
        QVERIFY(home.selectedIds().isEmpty());
        QCOMPARE(home.actionPressed(QStringLiteral("14")).message, QStringLiteral(u"当前已经选择的Card : []"));

        home.searchAction(true);
        home.search(QStringLiteral("127.137"));
        home.searchAction(false);
        QVERIFY(home.searchContent().isEmpty());
        QVERIFY(!home.isShowSearchBar());
        // Six equals the number of switch calls above: two of multipleChoice, one of filterAction,
        // one of switchView and two of searchAction.
        QCOMPARE(flags.count(), 6);
    }

    void filterKeysSwitchTheirColumns_data()
    {
        QTest::addColumn<QString>("filterKey");
        QTest::addColumn<QString>("column");
        QTest::newRow("temperature") << "TEMP_FIELD" << "temp";
        QTest::newRow("scan time") << "SCANTIME_FIELD" << "updateAt";
        QTest::newRow("max chip") << "MAXCHIPT_FIELD" << "mtmax";
        QTest::newRow("unknown key") << "STATUS_FIELD" << "status";
    }

    void filterKeysSwitchTheirColumns()
    {
        QFETCH(QString, filterKey);
        QFETCH(QString, column);
        // An unknown key must leave its column visible and emit nothing, even though a column with
        // a matching name exists.
        const bool known = filterKey != QLatin1String("STATUS_FIELD");
        HomeViewModel home;
        QSignalSpy columns(&home, &HomeViewModel::columnsChanged);
        home.filterChanged(filterKey, false);
        QCOMPARE(home.isColumnShown(column), !known);
        QCOMPARE(columns.count(), known ? 1 : 0);
        home.filterChanged(filterKey, true);
        QVERIFY(home.isColumnShown(column));
    }

    // The table's rows are the home list whatever reloads it: a page loaded at the end adds
    // rows (the rows before it, and their selection, stay), a rescan's reload replaces them.
    void dataSourceFollowsTheHomeList()
    {
        const QString here = FleetTestServices::currentPlaceId();
        CompactTestData::store(here, 25);
        auto &registry = ServiceRegistry::instance();
        // The registry owns the view model and put returns a plain pointer to it, which is valid
        // until the remove at the end.
        HomeViewModel *home = registry.put(std::make_unique<HomeViewModel>());
        home->doInit();
        MachineLogDataSource source;
        QCOMPARE(source.rowCount(), 20);
        QCOMPARE(source.columnCount(), 18);
        const int scanColumn = 14;
        const int dnaColumn = 3;
        const int versionColumn = 13;
        QCOMPARE(source.headerData(scanColumn, Qt::Horizontal).toString(), QStringLiteral("Scan time"));
        QCOMPARE(source.headerData(dnaColumn, Qt::Horizontal).toString(), QStringLiteral("DNA"));
        QCOMPARE(source.data(source.index(0, versionColumn)).toString(), QStringLiteral("null"));
        const auto rowsAreTheList = [&] {
            // The sizes are compared first, so at(row) below stays within the list.
            if (source.rowCount() != home->machineList().size())
                return false;
            for (int row = 0; row < source.rowCount(); ++row) {
                if (*source.record(row) != home->machineList().at(row))
                    return false;
            }
            return true;
        };

        // The spies are created after the source has its first 20 rows, so they record only what
        // the later loads cause.
        QSignalSpy resets(&source, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&source, &QAbstractItemModel::rowsInserted);
        // The card list loads the next page.
        home->loadData(true);
        QCOMPARE(source.rowCount(), 25);
        QVERIFY(rowsAreTheList());
        // Five new rows have to arrive as one insertion. A reset would give the same rows but make
        // an attached view lose its selection.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(resets.size(), 0);

        // The farm is rescanned: the home list changes under the table.
        FleetTestServices::clearTables();
        CompactTestData::store(here, 3, 500);
        home->doInit();
        QCOMPARE(source.rowCount(), 3);
        QVERIFY(rowsAreTheList());
        QCOMPARE(resets.size(), 1);
        // Valid rows are now 0 to 2; asking for the row after the last gives no record instead of
        // failing.
        QVERIFY(!source.record(3));
        registry.remove<HomeViewModel>();
    }

    void dataSourceLoadsMoreWithTheSearchText()
    {
        const QString here = FleetTestServices::currentPlaceId();
        CompactTestData::store(here, 230);
        auto &registry = ServiceRegistry::instance();
        HomeViewModel *home = registry.put(std::make_unique<HomeViewModel>());
        home->doInit();
        home->search(QStringLiteral("127.137.0."));
        MachineLogDataSource source;
        QCOMPARE(source.rowCount(), 20);
        // Nine more pages complete the 200 matches, so the last three of the twelve calls ask
        // beyond the end and must add nothing. Loading without the search text would bring in the
        // 127.137.1.x records as well.
        for (int page = 0; page < 12; ++page)
            source.handleLoadMoreRows();
        // 127.137.0.1 to 127.137.0.200 match, the 30 of 127.137.1.x do not.
        QCOMPARE(source.rowCount(), 200);
        for (int row = 0; row < source.rowCount(); ++row)
            QVERIFY(source.record(row)->ip->startsWith(QStringLiteral("127.137.0.")));
        registry.remove<HomeViewModel>();
    }
};

// The suite needs an event loop but no windows, so a QCoreApplication is enough. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHomeViewModel)
#include "TestHomeViewModel.moc"
