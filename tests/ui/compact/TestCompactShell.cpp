/*
 * Drives a real main window with Qt Test to check the compact layout: the width switch, paging of
 * cards and table, multi-select, the frozen columns, the report chart and theming. Most cases
 * store machine records, have the home view model load them with doInit, open a window of a chosen
 * size, then act on widgets found by type or object name and compare the screen with the view
 * model. View models come from the service registry and outlive a window, so modes such as table
 * view, multi-select or the filter bar carry over into the next test. Since init does not reset
 * those modes, tests that switch one on switch it off again at their end.
 */
#include "ui/ShellFixture.h"

#include "compact/CompactTestData.h"
#include "compact/HomeViewModel.h"
#include "compact/MachineLogDataSource.h"
#include "compact/MainViewModel.h"
#include "core/i18n/Translator.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcNavigatorController.h"
#include "settings/PcSettingController.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Navigator.h"
#include "ui/compact/BottomNavigator.h"
#include "ui/compact/HomePage.h"
#include "ui/compact/LoadMoreBar.h"
#include "ui/compact/MachineCard.h"
#include "ui/compact/MachineDetailPage.h"
#include "ui/compact/ReportPage.h"
#include "ui/compact/TableListWidget.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QToolButton>

namespace {

// Counts occurrences of the text in the log, so two on one line count twice. A log that cannot be
// opened counts as 0. The path is relative, which ties the result to the process's working
// directory.
int logCount(const QString &line)
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(file.readAll()).count(line)) : 0;
}

HomeViewModel *home()
{
    return ServiceRegistry::instance().find<HomeViewModel>();
}

// Looks through the whole subtree, so a name has to be unique below the given root for the right
// button to be hit. QVERIFY2 leaves only this helper: on a missing button the test is marked
// failed, but the caller runs on with its next statement.
void click(QWidget *root, const QString &name)
{
    auto *button = root->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

// The colour of the first fully opaque pixel of an icon: the colour it was drawn in.
QRgb inkOf(const QIcon &icon)
{
    // Partly transparent edge pixels are skipped because antialiasing can distort their colour. An
    // icon without one opaque pixel yields 0, which cannot equal a colour from QColor::rgb(),
    // whose alpha is 255.
    const QImage image = icon.pixmap(QSize(25, 25)).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                return image.pixel(x, y);
        }
    }
    return 0;
}

// A window of that size whose compact home shows `records` stored machines as the table;
// no page when the window or the table did not come up.
struct TableWindow
{
    // Owns the page below, which is a widget inside this window. The page pointer is valid only as
    // long as this struct lives, so callers keep the struct in a local for the whole test.
    std::unique_ptr<MainWindow> window;
    HomePage *page = nullptr;
};

// A 500 by 800 window whose compact home shows `records` stored machines as cards, their
// first page loaded; no page when the window or the cards did not come up.
TableWindow openCards(int records)
{
    // The order matters: records go into the store first, doInit then loads them into the view
    // model, and the window opens on a list that is already filled.
    CompactTestData::store(FleetTestServices::currentPlaceId(), records);
    home()->doInit();
    TableWindow shown{ShellFixture::openWindow(500, 800)};
    HomePage *page = shown.window ? shown.window->findChild<HomePage *>() : nullptr;
    // The first page holds at most 20 records, so 45 stored machines wait for 20 cards and 3
    // stored machines for 3. On a timeout the page stays null, which callers check before going
    // on.
    if (page && QTest::qWaitFor([page, records] { return page->cards().size() == qMin(records, 20); }))
        shown.page = page;
    return shown;
}

// Takes the same steps as openCards, then switches to the table. The width must be 600 or less, or
// the desktop layout comes up and there is no compact home page to find.
TableWindow openTable(int records, int width, int height)
{
    CompactTestData::store(FleetTestServices::currentPlaceId(), records);
    home()->doInit();
    TableWindow shown{ShellFixture::openWindow(width, height)};
    HomePage *page = shown.window ? shown.window->findChild<HomePage *>() : nullptr;
    if (!page)
        return shown;
    // This button flips the mode instead of setting it, so the view model has to be in card mode
    // on entry. A test that ended in table mode would make the next openTable switch to cards and
    // time out.
    click(page, QStringLiteral("viewToggle"));
    if (QTest::qWaitFor([page] { return page->table() != nullptr; }))
        shown.page = page;
    return shown;
}

// The identifiers the table's rows show, in order.
QList<qint64> tableIds(TableListWidget *table)
{
    // Reads the data source rather than the cells, so hidden columns and scrolling play no part. A
    // record without an identifier becomes -1, keeping one entry per row.
    QList<qint64> ids;
    for (int row = 0; row < table->dataSource()->rowCount(); ++row)
        ids.append(table->dataSource()->record(row)->id.value_or(-1));
    return ids;
}

QList<qint64> listIds(const QList<MachineLogModel> &records)
{
    QList<qint64> ids;
    for (const MachineLogModel &record : records)
        ids.append(record.id.value_or(-1));
    return ids;
}

// The identifiers of the rows the table shows selected, in row order.
QList<qint64> selectedTableIds(TableListWidget *table)
{
    // The selection model gives its rows in no promised order, hence the sort before they are
    // turned into identifiers. The selection is read from the frozen view, the one the tests click
    // in.
    QList<int> rows;
    for (const QModelIndex &index : table->frozenView()->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (int row : rows)
        ids.append(table->dataSource()->record(row)->id.value_or(-1));
    return ids;
}

// Scrolls the table to its end and waits for the page that loads there.
void loadMoreInTheTable(TableListWidget *table)
{
    QScrollBar *bar = table->mainView()->verticalScrollBar();
    // Before layout the maximum is 0 and moving to it would change nothing, so no load would
    // start.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // Waiting for the bar to vanish works because it is shown within the setValue call itself, as
    // tableLoadsMoreBehindItsBar checks. This says that the load ended, not that rows arrived, so
    // callers compare the row count themselves.
    QTRY_VERIFY(!table->loadMoreBar()->isVisible());
}

} // namespace

// Qt Test runs the private slots in declaration order, with init before each test function and
// again before each of its data rows. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestCompactShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestCompactShell");
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        // Lines left from an earlier run would be counted by logCount and change which count
        // switchingBackAndForthKeepsOneOfEachController expects.
        QFile::remove(QStringLiteral("app.log"));
    }

    void cleanupTestCase() { FleetTestServices::tearDown(); }

    void init()
    {
        // Some data rows switch to Chinese, while other tests compare English texts such as
        // "Settings".
        Translator::instance().setLanguage(QStringLiteral("en"));
        FleetTestServices::clearTables();
        // The current tab lives in a view model that survives the window, so a test that ended on
        // the report tab would open the next window there. The check covers a registry that has no
        // such view model yet.
        if (auto *main = ServiceRegistry::instance().find<MainViewModel>())
            main->onBottomNavTap(MainViewModel::homeIndex);
    }

    void widthSwitchAt600_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("desktop");
        // The limit belongs to the compact side: 600 is still compact and 601 is desktop. The
        // first two rows cross it by one pixel in either direction, the third jumps far past it.
        QTest::newRow("601 to 600") << 601 << 600 << false;
        QTest::newRow("600 to 601") << 600 << 601 << true;
        QTest::newRow("1400 to 500") << 1400 << 500 << false;
    }

    void widthSwitchAt600()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, desktop);
        auto window = ShellFixture::openWindow(from, 900);
        QVERIFY(window);
        window->resize(to, 900);
        // Only the first comparison waits. Once the desktop page has come or gone, the compact
        // shell must already be in the opposite state, so the two layouts never overlap or leave a
        // gap.
        QTRY_COMPARE(window->findChild<PcNavigatorPage *>() != nullptr, desktop);
        QCOMPARE(window->findChild<BottomNavigator *>() != nullptr, !desktop);
    }

    void switchingBackAndForthKeepsOneOfEachController()
    {
        // Earlier tests may have initialised the home view model already, so the count is taken as
        // a baseline and only the difference is judged at the end.
        const int homeInits = logCount(QStringLiteral(u"Home[初始化]完毕"));
        auto window = ShellFixture::openWindow(500, 800);
        QVERIFY(window);
        QTRY_VERIFY(window->findChild<HomePage *>());
        HomeViewModel *model = home();
        QVERIFY(model);
        // Serves as a marker: table mode is not the state the tests start from, so finding it
        // again after the switches shows that the view model was kept and not rebuilt.
        model->switchView(true);

        for (int round = 0; round < 2; ++round) {
            window->resize(601, 800);
            QTRY_VERIFY(window->findChild<PcNavigatorPage *>());
            // The settings page has to be opened, because that page registers the settings
            // controller whose removal is checked after the window shrinks.
            ServiceRegistry::instance().find<PcNavigatorController>()->handleScreenChanged(
                PcNavigatorPage::settingsPageIndex);
            auto *settings = ServiceRegistry::instance().find<PcSettingController>();
            QVERIFY(settings);
            QCOMPARE(window->findChildren<PcNavigatorPage *>().size(), 1);

            window->resize(600, 800);
            QTRY_VERIFY(window->findChild<BottomNavigator *>());
            // Checked without waiting: by the time the compact shell exists, the desktop page must
            // be gone, and its controller with it.
            QVERIFY(!window->findChild<PcNavigatorPage *>());
            // The settings page that registered the controller took it with it.
            QVERIFY(!ServiceRegistry::instance().isRegistered<PcSettingController>());
            QCOMPARE(window->findChildren<BottomNavigator *>().size(), 1);
        }
        // The compact view models live on, with their state.
        QCOMPARE(home(), model);
        QVERIFY(model->isTableView());
        // With a baseline of 0 this test caused the first initialisation and one new line is due.
        // With a baseline of 1 or more the view model existed before, and two rounds of switching
        // must add none.
        QCOMPARE(logCount(QStringLiteral(u"Home[初始化]完毕")) - homeInits, homeInits == 0 ? 1 : 0);
        model->switchView(false);
    }

    void barMovesThroughTheThreePagesIn500x800()
    {
        // Without stored machines the report would be empty; the chart card and its four slices
        // need data.
        CompactTestData::store(FleetTestServices::currentPlaceId(), 4);
        home()->doInit();
        auto window = ShellFixture::openWindow(500, 800);
        QVERIFY(window);
        auto *shell = window->findChild<BottomNavigator *>();
        QVERIFY(shell);
        QTRY_VERIFY(shell->bottomBar()->isVisible());
        QCOMPARE(shell->currentPage()->objectName(), QStringLiteral("homePage"));

        click(shell, QStringLiteral("navReport"));
        QCOMPARE(shell->currentPage()->objectName(), QStringLiteral("reportPage"));
        QCOMPARE(ServiceRegistry::instance().find<MainViewModel>()->currentIndex(), MainViewModel::reportIndex);
        auto *report = shell->findChild<ReportPage *>();
        QVERIFY(report->chartCard()->isVisible());
        QCOMPARE(report->series()->count(), 4);
        QCOMPARE(report->legendLabels().at(3)->text(), QStringLiteral(">= 100.0"));

        click(shell, QStringLiteral("navSetting"));
        QCOMPARE(shell->currentPage()->objectName(), QStringLiteral("settingPage"));
        QCOMPARE(shell->findChild<QLabel *>(QStringLiteral("settingTitle"))->text(), QStringLiteral("Settings"));

        // Wider than tall: no bar, the page stays; back to tall: the bar with that page.
        window->resize(500, 400);
        // At 500 by 400 the width is still below the 600 limit, so the compact shell stays and
        // only its bar reacts to the shape.
        QTRY_VERIFY(!shell->bottomBar()->isVisible());
        QCOMPARE(shell->currentPage()->objectName(), QStringLiteral("settingPage"));
        window->resize(500, 800);
        QTRY_VERIFY(shell->bottomBar()->isVisible());
        QVERIFY(shell->findChild<QToolButton *>(QStringLiteral("navSetting"))->isChecked());

        // The home page was kept with its state.
        QWidget *homePage = shell->findChild<HomePage *>();
        // The page pointer is taken before the visits to other tabs. Opening the search bar gives
        // the page a visible state, and comparing pointers afterwards tells a kept page from one
        // that was rebuilt with the same look.
        click(shell, QStringLiteral("navHome"));
        click(shell, QStringLiteral("searchToggle"));
        click(shell, QStringLiteral("navReport"));
        click(shell, QStringLiteral("navHome"));
        QCOMPARE(shell->currentPage(), homePage);
        QVERIFY(home()->isShowSearchBar());
        // Closes the search bar again, since its flag sits in the shared view model.
        click(shell, QStringLiteral("searchToggle"));
    }

    void emptyFarmShowsThePictureAndAnEmptyReport()
    {
        // The store was emptied by init, but the view model can still hold the previous test's
        // machines until it loads again.
        home()->doInit();
        auto window = ShellFixture::openWindow(500, 800);
        QVERIFY(window);
        auto *page = window->findChild<HomePage *>();
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("nothingPicture"))->isVisible());
        QVERIFY(page->cards().isEmpty());
    }

    void cardsLoadMoreAtTheEndUpToTheLastRecord()
    {
        const TableWindow shown = openCards(45);
        HomePage *page = shown.page;
        QVERIFY(page);
        QCOMPARE(page->cards().at(0)->findChild<QLabel *>(QStringLiteral("cardAddress"))->text(),
                 QStringLiteral("127.137.0.1"));
        QCOMPARE(page->cards().at(0)->findChild<QLabel *>(QStringLiteral("cardHashrate"))->text(),
                 QStringLiteral("Hashrate:100.00(T)"));
        QCOMPARE(page->cards().at(0)->findChild<QLabel *>(QStringLiteral("cardTemperature"))->text(),
                 QStringLiteral(u"Temperature:0 ℃"));
        QScrollBar *bar = page->cardList()->verticalScrollBar();
        // With pages of 20 the 45 cards arrive as 20, 40 and 45. The third pass reaches the end
        // again with nothing left to load and must keep 45.
        for (int expected : {40, 45, 45}) {
            // The new cards' room first, then the very end of it.
            const int reached = bar->value();
            // In the first pass this waits for the initial layout, later for the range to grow
            // past the old end. Without it the bar could be set to the value it already has, which
            // signals no change and starts no load.
            QTRY_VERIFY(bar->maximum() > reached);
            bar->setValue(bar->maximum());
            QTRY_COMPARE(page->cards().size(), expected);
        }
        // The cards on screen and the list behind them must agree, so a page appended twice to the
        // list would show here.
        QCOMPARE(home()->machineList().size(), 45);
    }

    // The table made after the cards loaded more lists every card, and loads on from there.
    void tableAfterTheCardsListsEveryCard()
    {
        const TableWindow shown = openCards(45);
        HomePage *page = shown.page;
        QVERIFY(page);
        QScrollBar *cards = page->cardList()->verticalScrollBar();
        // Waits for the layout, as a scroll to a maximum of 0 would not reach for the next page.
        QTRY_VERIFY(cards->maximum() > 0);
        cards->setValue(cards->maximum());
        QTRY_COMPARE(page->cards().size(), 40);

        click(page, QStringLiteral("viewToggle"));
        QTRY_VERIFY(page->table());
        QList<qint64> cardIds;
        for (MachineCard *card : page->cards())
            cardIds.append(card->record().id.value_or(-1));
        // Compares order as well as content: the table must start with all 40 cards, not only with
        // the first page of 20.
        QCOMPARE(tableIds(page->table()), cardIds);

        loadMoreInTheTable(page->table());
        QTRY_COMPARE(page->table()->dataSource()->rowCount(), 45);
        const QList<qint64> ids = tableIds(page->table());
        // A count of 45 alone could hide a page loaded twice. The set drops duplicates, so 45
        // distinct identifiers mean that paging went on after the 40th record without repeating
        // one.
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), 45);
        QCOMPARE(ids, listIds(home()->machineList()));

        // Back to the cards and to the table again: the table is made anew from the list. Its
        // first page leaves room below it in this window, where no scroll reaches the end:
        // it loads on until its rows fill the view.
        click(page, QStringLiteral("viewToggle"));
        // Called without an argument, loadData starts over with the first page, so the list
        // shrinks from 45 to 20 while the cards are shown.
        home()->loadData();
        QCOMPARE(home()->machineList().size(), 20);
        click(page, QStringLiteral("viewToggle"));
        QTRY_VERIFY(page->table());
        // The 20 rows do not fill the view, so one more page is fetched without a scroll. At 40
        // the rows overflow and loading stops, which is why 45 is not expected here.
        QTRY_COMPARE(page->table()->dataSource()->rowCount(), 40);
        QCOMPARE(tableIds(page->table()), listIds(home()->machineList()));
        QTableView *main = page->table()->mainView();
        // The vertical header's length is the summed height of the rows. It must exceed the
        // viewport, otherwise the user could not scroll and would never reach the next page.
        QVERIFY(main->verticalHeader()->length() > main->viewport()->height());
        click(page, QStringLiteral("viewToggle"));
    }

    // Three ticked machines stay ticked, in the home view model and on screen, through a
    // page loaded at the end, a filter chip and the reloads a scan makes.
    void selectionSurvivesEveryReload()
    {
        // Short enough for the first page to scroll.
        const TableWindow shown = openTable(45, 400, 500);
        HomePage *page = shown.page;
        QVERIFY(page);
        // Ticking needs multi-select mode; outside it the same tap opens the machine's detail
        // page.
        click(page, QStringLiteral("multipleToggle"));
        TableListWidget *table = page->table();
        QTableView *frozen = table->frozenView();
        for (int row : {0, 2, 4})
            QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                              frozen->visualRect(frozen->model()->index(row, 1)).center());
        // The expected identifiers are read from the table before it grows, in the order clicked.
        // Rows 0, 2 and 4 ascend, so click order and row order are the same and one list serves
        // both comparisons.
        const QList<qint64> ticked{tableIds(table).at(0), tableIds(table).at(2), tableIds(table).at(4)};
        QCOMPARE(home()->selectedIds(), ticked);
        QCOMPARE(selectedTableIds(table), ticked);

        loadMoreInTheTable(table);
        QTRY_COMPARE(table->dataSource()->rowCount(), 40);
        QCOMPARE(home()->selectedIds(), ticked);
        QCOMPARE(selectedTableIds(table), ticked);

        // The chip is switched on a bar that must be open first. The table is asked for again
        // afterwards, so the comparison holds for whichever table the page then shows.
        click(page, QStringLiteral("filterToggle"));
        click(page, QStringLiteral("TEMP_FIELD"));
        QCOMPARE(home()->selectedIds(), ticked);
        QCOMPARE(selectedTableIds(page->table()), ticked);
        click(page, QStringLiteral("TEMP_FIELD"));
        click(page, QStringLiteral("filterToggle"));

        // A scan reloads the first page after every batch and at its end.
        home()->doInit();
        home()->doInit();
        // The reload drops the table from 40 rows back to 20. The ticked machines were in rows 0
        // to 4, so they are still listed and can be shown as selected.
        QCOMPARE(page->table()->dataSource()->rowCount(), 20);
        QCOMPARE(home()->selectedIds(), ticked);
        QCOMPARE(selectedTableIds(page->table()), ticked);

        // Unticking one is reported as such, and the rest stay.
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                          frozen->visualRect(frozen->model()->index(2, 1)).center());
        // The tap on row 2 hits the second ticked machine, so entries 0 and 2 of the earlier list
        // must remain, in that order.
        QCOMPARE(home()->selectedIds(), (QList<qint64>{ticked.at(0), ticked.at(2)}));
        QCOMPARE(selectedTableIds(page->table()), (QList<qint64>{ticked.at(0), ticked.at(2)}));
        // Multi-select is left before table mode, so the next test starts with single taps and
        // cards.
        click(page, QStringLiteral("multipleToggle"));
        click(page, QStringLiteral("viewToggle"));
    }

    // Scrolled to the end both ways, the frozen rows stand level with the scrolled ones and
    // end where they do, in both languages and in short and narrow windows.
    void frozenRowsStandLevelAtTheBottom_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh")}) {
            // Two languages times three sizes give six rows. The widths stay below 600 to keep the
            // compact layout; 590 by 500 is also wider than tall.
            for (const QSize &size : {QSize(500, 800), QSize(590, 500), QSize(550, 550)}) {
                QTest::addRow("%s %dx%d", qPrintable(language), size.width(), size.height()) << language << size;
            }
        }
    }

    void frozenRowsStandLevelAtTheBottom()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // Set before the window opens, so the table is built with titles in the row's language.
        Translator::instance().setLanguage(language);
        const TableWindow shown = openTable(40, size.width(), size.height());
        HomePage *page = shown.page;
        QVERIFY(page);
        TableListWidget *table = page->table();
        // Passing true loads the next page onto the list instead of starting over. A tall window
        // may have filled itself to 40 rows already; with 40 stored machines both ways end at 40.
        home()->loadData(true);
        QCOMPARE(table->dataSource()->rowCount(), 40);
        const int last = table->dataSource()->rowCount() - 1;
        const int lastColumn = table->dataSource()->columnCount() - 1;
        QTableView *main = table->mainView();
        QScrollBar *vertical = main->verticalScrollBar();
        QScrollBar *horizontal = main->horizontalScrollBar();
        // At the very end both ways, once the grown table is laid out.
        QTRY_VERIFY([&] {
            // Scrolling is repeated on every poll because the maximum can still rise while the
            // added rows are laid out. A single scroll would stop at the old end.
            vertical->setValue(vertical->maximum());
            horizontal->setValue(horizontal->maximum());
            const QRect corner = main->visualRect(main->model()->index(last, lastColumn));
            // The lower right corner of the last cell must lie inside the viewport, which proves
            // both directions at once. An index not laid out yet has an empty rectangle with a
            // corner at (-1, -1), so it does not pass.
            return vertical->maximum() > 0 && main->viewport()->rect().contains(corner.bottomRight());
        }());
        // Reaching the end starts another load, here one that finds nothing; positions are
        // compared after it has finished.
        QTRY_VERIFY(!table->loadMoreBar()->isVisible());
        QCOMPARE(table->frozenView()->verticalScrollBar()->value(), vertical->value());

        const auto rowTop = [table](QTableView *view, int row, int column) {
            // Each view measures from its own viewport, so both positions are mapped into the
            // table widget before they are compared.
            return view->viewport()->mapTo(table, view->visualRect(view->model()->index(row, column)).topLeft()).y();
        };
        // With 40 rows these are rows 39 and 34. The columns differ because the frozen view shows
        // the identifier and address, the main view the rest.
        for (int row : {last, last - 5})
            QCOMPARE(rowTop(table->frozenView(), row, 1), rowTop(table->mainView(), row, lastColumn));
        const auto bottomOf = [table](QWidget *widget) { return widget->mapTo(table, QPoint(0, widget->height())).y(); };
        // Viewports of unequal height would have different scroll ends: 1000 pixels of rows end at
        // 700 in a viewport of 300, but at 715 in one of 285, and the last rows would no longer
        // line up.
        QCOMPARE(bottomOf(table->frozenView()->viewport()), bottomOf(table->mainView()->viewport()));
        click(page, QStringLiteral("viewToggle"));
    }

    // The bar stands over the table's foot while a page loads, and goes once the load ended,
    // also when the load found nothing more.
    void tableLoadsMoreBehindItsBar()
    {
        const TableWindow shown = openTable(45, 400, 500);
        HomePage *page = shown.page;
        QVERIFY(page);
        TableListWidget *table = page->table();
        QScrollBar *bar = table->mainView()->verticalScrollBar();
        LoadMoreBar *loading = table->loadMoreBar();
        // The row count goes from 20 to 40 to 45, and the last pass loads nothing. It still has to
        // show the bar and take it away again.
        for (int expected : {40, 45, 45}) {
            QTRY_VERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            // Checked without waiting, as the bar must appear within the setValue call.
            // loadMoreInTheTable relies on this, since its wait would otherwise end before the
            // load had begun.
            QVERIFY(loading->isVisible());
            QCOMPARE(loading->height(), LoadMoreBar::barHeight);
            QCOMPARE(loading->width(), table->width());
            QCOMPARE(loading->geometry().bottom(), table->rect().bottom());
            QTRY_VERIFY(!loading->isVisible());
            QCOMPARE(table->dataSource()->rowCount(), expected);
            // Going back to the top makes the next move to the end a real change of value; a
            // scroll bar sends no signal when it is set to the value it has.
            bar->setValue(0);
        }
        QCOMPARE(home()->machineList().size(), 45);
        click(page, QStringLiteral("viewToggle"));
    }

    // The report card is 1.2 times as wide as it is high, however the window is shaped;
    // each section has a black hairline border.
    void reportCardKeepsItsShape_data()
    {
        QTest::addColumn<QSize>("window");
        // The rows press from different sides. At 500 by 800 a full-width card would be about 417
        // high and fit, but at 580 by 360 it would need about 483, so there the height has to
        // limit the card.
        QTest::newRow("tall") << QSize(500, 800);
        QTest::newRow("wide") << QSize(580, 360);
    }

    void reportCardKeepsItsShape()
    {
        QFETCH(QSize, window);
        CompactTestData::store(FleetTestServices::currentPlaceId(), 4);
        home()->doInit();
        auto shell = ShellFixture::openWindow(window.width(), window.height());
        QVERIFY(shell);
        MainViewModel *main = ServiceRegistry::instance().find<MainViewModel>();
        // Goes through the view model because the bottom bar is hidden in the wide window.
        main->onBottomNavTap(MainViewModel::reportIndex);
        ReportPage *report = nullptr;
        // The assignment is part of the polled condition, so the lookup is repeated until the page
        // exists and is visible.
        QTRY_VERIFY((report = shell->findChild<ReportPage *>()) && report->isVisible());
        QWidget *card = report->chartCard();
        QTRY_VERIFY(card->height() > 0);
        // Whole pixels cannot always meet the ratio: a height of 301 asks for a width of 361.2.
        // Two pixels of slack cover the rounding.
        QVERIFY2(qAbs(card->width() - card->height() * ReportPage::cardAspect) <= 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(card->width()).arg(card->height())));
        QVERIFY(card->geometry().bottom() < report->height());
        for (QPieSlice *slice : report->series()->slices()) {
            QCOMPARE(slice->pen().color(), QColor(Qt::black));
            // A cosmetic pen keeps its width under scaling, so the border stays a hairline
            // whatever size the chart has.
            QVERIFY(slice->pen().isCosmetic());
        }
    }

    // A theme switch reaches what the compact pages draw: the cards' surface and the icons.
    void compactPagesFollowTheTheme()
    {
        CompactTestData::store(FleetTestServices::currentPlaceId(), 2);
        home()->doInit();
        auto window = ShellFixture::openWindow(500, 800);
        QVERIFY(window);
        auto *themes = ServiceRegistry::instance().find<ThemeSwitcher>();
        QVERIFY(themes);
        auto *page = window->findChild<HomePage *>();
        QTRY_COMPARE(page->cards().size(), 2);
        // Dark comes first and light last, so the theme is left light for the tests that follow.
        for (const bool dark : {true, false}) {
            themes->setThemeMode(dark ? ConfigService::ThemeMode::Dark : ConfigService::ThemeMode::Light);
            const ColorScheme &scheme = dark ? AppTheme::darkTheme().scheme : AppTheme::lightTheme().scheme;
            auto *surface = page->cards().first()->findChild<QWidget *>(QStringLiteral("cardSurface"));
            // The sample lies 4 pixels from the right edge at half height and has to hit bare
            // surface, so a card layout that draws there would break this check. The wait gives
            // the switch time to reach the card; the icons are then compared at once.
            QTRY_COMPARE(surface->grab().toImage().pixel(surface->width() - 4, surface->height() / 2),
                         scheme.surface.rgb());
            auto *refresh = page->findChild<QToolButton *>(QStringLiteral("refreshAction"));
            QCOMPARE(inkOf(refresh->icon()), scheme.onSurface.rgb());
            auto *nav = window->findChild<QToolButton *>(QStringLiteral("navReport"));
            // Home is the current tab, so this is the colour of an unselected button.
            QCOMPARE(inkOf(nav->icon()), scheme.onSurfaceVariant.rgb());
        }
    }

    void filterChipsHideAndShowTableColumns()
    {
        const TableWindow shown = openTable(3, 500, 800);
        HomePage *page = shown.page;
        QVERIFY(page);
        click(page, QStringLiteral("filterToggle"));
        QVERIFY(home()->isShowFilterBar());
        QTableView *main = page->table()->mainView();
        // Both views are asked with the same column numbering: 0 and 1 are frozen, and the
        // scrolled view starts at 2. Inserting a column before these would make the test look at
        // the wrong one.
        constexpr int tempColumn = 6;
        constexpr int dnaColumn = 3;
        QVERIFY(!main->isColumnHidden(tempColumn));
        click(page, QStringLiteral("TEMP_FIELD"));
        // The chip is a toggle whose column starts out shown, so the first click hides it and the
        // second brings it back. The neighbouring check makes sure that no other chip's column
        // went with it.
        QVERIFY(main->isColumnHidden(tempColumn));
        QVERIFY(!main->isColumnHidden(dnaColumn));
        click(page, QStringLiteral("TEMP_FIELD"));
        QVERIFY(!main->isColumnHidden(tempColumn));
        // id and ip stay in the frozen view, status is always shown.
        QVERIFY(!page->table()->frozenView()->isColumnHidden(0));
        QVERIFY(!page->table()->frozenView()->isColumnHidden(1));
        QVERIFY(!main->isColumnHidden(2));
        // Closes the filter bar and leaves table mode, both of which are kept in the shared view
        // model.
        click(page, QStringLiteral("filterToggle"));
        click(page, QStringLiteral("viewToggle"));
    }

    // Chinese titles make the scrolled header taller than the frozen one's "ID" and "IP".
    void frozenRowsStandLevelWithTheScrolledOnes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Chinese") << QStringLiteral("zh");
    }

    void frozenRowsStandLevelWithTheScrolledOnes()
    {
        QFETCH(QString, language);
        Translator::instance().setLanguage(language);
        const TableWindow shown = openTable(3, 500, 800);
        HomePage *page = shown.page;
        QVERIFY(page);
        TableListWidget *table = page->table();
        const auto rowTop = [table](QTableView *view, int column) {
            // Row 2 is the last of the three, so a difference in row height would have added up by
            // then, on top of any difference between the headers.
            return view->viewport()->mapTo(table, view->visualRect(view->model()->index(2, column)).topLeft()).y();
        };
        // The three rows need no scrolling, so unlike the bottom test this one depends on headers
        // and row heights alone.
        QCOMPARE(rowTop(table->frozenView(), 1), rowTop(table->mainView(), 3));
        QCOMPARE(table->frozenView()->horizontalHeader()->height(), table->mainView()->horizontalHeader()->height());
        click(page, QStringLiteral("viewToggle"));
    }

    void tappingARowAfterAReloadOpensThatRowsRecord()
    {
        const QString here = FleetTestServices::currentPlaceId();
        const TableWindow opened = openTable(5, 500, 800);
        HomePage *page = opened.page;
        QVERIFY(page);
        // Taken before the reload on purpose: the same view must go on working when the records
        // beneath it are replaced.
        QTableView *frozen = page->table()->frozenView();

        // A scan replaces the farm's records; the table shows the reloaded list.
        FleetTestServices::clearTables();
        CompactTestData::store(here, 2, 100);
        home()->doInit();
        // The count falls from 5 to 2. If the table kept the old rows, the tap below could open a
        // machine that is no longer stored.
        QCOMPARE(home()->machineList().size(), 2);
        QCOMPARE(page->table()->dataSource()->rowCount(), 2);
        const QModelIndex second = frozen->model()->index(1, 1);
        QCOMPARE(second.data().toString(), home()->machineList().at(1).ip.value_or(QString()));

        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(second).center());
        Navigator *navigator = opened.window->root()->navigator();
        // The detail page is pushed onto the navigator above the shell, so it is found as the top
        // page and not among the home page's children.
        QTRY_VERIFY(qobject_cast<MachineDetailPage *>(navigator->topPage()));
        QCOMPARE(navigator->topPage()->findChild<QLabel *>(QStringLiteral("detailTitle"))->text(),
                 home()->machineList().at(1).ip.value_or(QString()));
        navigator->pop();

        // In multi-select mode a tap selects the row and ticks its machine instead.
        click(page, QStringLiteral("multipleToggle"));
        const QModelIndex first = frozen->model()->index(0, 1);
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(first).center());
        // A depth of 1 means that no detail page was pushed, so the tap only ticked the machine.
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(home()->selectedIds().size(), 1);
        click(page, QStringLiteral("multipleToggle"));
        click(page, QStringLiteral("viewToggle"));
    }

    // The list emptied by a refresh from inside the table takes the table away safely.
    void refreshThatEmptiesTheListShowsThePicture()
    {
        const TableWindow opened = openTable(3, 500, 800);
        HomePage *page = opened.page;
        QVERIFY(page);
        // Empties the store behind the view model's back; the table still shows three rows until
        // the refresh reads the store again.
        FleetTestServices::clearTables();
        click(page, QStringLiteral("refreshAction"));
        // The table may go some time after the click returns, so its absence is polled for.
        QTRY_VERIFY(!page->table());
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("nothingPicture"))->isVisible());
        // The table is gone but table mode is still set in the view model, so the button has to be
        // clicked here too.
        click(page, QStringLiteral("viewToggle"));
    }
};

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestCompactShell)
#include "TestCompactShell.moc"
