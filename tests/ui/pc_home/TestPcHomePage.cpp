/*
 * Drives a real PcHomePage with simulated mouse and keyboard input, then compares what its two
 * grid views, selection bar, controller and preference cache hold. A test goes through openPage,
 * which stores the given machines, builds the page and waits for its first rows; the other helpers
 * turn row numbers into clicks and read the selection or cell text back. Tables and column
 * preferences are emptied before a test and the page is destroyed after it, so what carries over
 * is process-wide: services, language and log file. Effects that arrive through the event loop are
 * awaited with the QTRY macros, while effects a click must have at once are compared directly.
 */
#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "support/FakeFarm.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/SendCommandAction.h"
#include "ui/pc_home/CheckHeaderView.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSelectionBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/sheet/ModalSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <QToolButton>

#include <memory>

namespace {

// 700 stored machines: two pages of 500. Their addresses are text only, never reached.
QList<MachineLogModel> storedMachines(const QString &placeId)
{
    QList<MachineLogModel> records;
    for (int i = 0; i < 700; ++i) {
        MachineLogModel record = FleetTestServices::machine(placeId, QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1),
                                                            QStringLiteral("dna%1").arg(i));
        record.worker = QStringLiteral("<b>worker%1</b>").arg(i);
        records.append(record);
    }
    return records;
}

// Reads the whole log again on each call, so a caller can poll it. The path is relative to the
// working directory, and a file that cannot be opened gives an empty string, which lets the poll
// go on.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Qt Test runs the private slots as tests, apart from the four set-up and clean-up names and the
// slots ending in _data, which supply the rows for the test of the same name. Helpers therefore
// belong in the plain private section, or they would be run as tests too.
class TestPcHomePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // The expected button, header and alarm texts are English. The language belongs to the
        // whole process, so a test that changes it has to put it back.
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

    void cleanupTestCase() { FleetTestServices::tearDown(); }

    void init()
    {
        // Runs before each test and each data row. The drag test stores a column order and the
        // chip test changes which columns show; left in place, these would shift the column
        // positions that later tests rely on.
        FleetTestServices::clearTables();
        QVERIFY(HiCache::getInstance().remove(PrefKeys::columnOrderKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::customColumnKey));
    }

    // Qt Test calls this after a failed test as well, so the page is gone before the next init
    // empties the tables.
    void cleanup() { m_page.reset(); }

    void registersItsControllerAndRemovesItOnLeaving()
    {
        openPage({});
        QVERIFY(ServiceRegistry::instance().find<PcHomeController>() == m_page->controller());
        // Destroying the page stands for leaving it. The lookup must then find nothing, since a
        // controller left registered would outlive its page.
        m_page.reset();
        QVERIFY(!ServiceRegistry::instance().find<PcHomeController>());
    }

    // Rows ticked on page 1 stay selected on page 2 and back; the bar counts both pages.
    void selectionIsKeptAcrossPages()
    {
        // The 700 machines split into a first page of 500 rows and a second of 200, and these row
        // counts later show which page has loaded.
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        auto *bar = m_page->findChild<FleetSelectionBar *>(QStringLiteral("selectionBar"));
        QVERIFY(!bar->isOpen());

        clickCheckBox(0);
        clickCheckBox(1);
        // The count has to be right as soon as the click returns, whereas the bar may take some
        // time to appear and is waited for.
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Selected: 2"));
        QTRY_VERIFY(bar->isVisible());
        QStringList labels;
        for (QPushButton *button : bar->buttons())
            labels.append(button->text());
        QCOMPARE(labels, (QStringList{"LED ON", "LED OFF", "Reboot", "Change pool", "Upgrade", "Change IP", "DHCP",
                                      "STATIC", "Sleep", "Wakeup", "Change Mode", "Monitor Log", "Command", "Export"}));

        QTest::mouseClick(pagerButton(QStringLiteral("pagerPage2")), Qt::LeftButton);
        // The row count is the signal that page 2 has replaced page 1; checking the selection
        // sooner could still read the old rows.
        QTRY_COMPARE(m_page->controller()->dataSource()->rows().size(), 200);
        // The views hold the selection of the page on show, so nothing is selected here although
        // the bar still counts two machines from page 1.
        QVERIFY(m_page->grid()->frozenView()->selectionModel()->selectedRows().isEmpty());
        // A click on a cell selects its row just as a tick does, which brings the total to two on
        // page 1 plus one on page 2.
        clickCell(m_page->grid()->mainView(), 3);
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Selected: 3"));

        QTest::mouseClick(pagerButton(QStringLiteral("pagerPage1")), Qt::LeftButton);
        QTRY_COMPARE(m_page->controller()->dataSource()->rows().size(), 500);
        // The two rows are selected again from what was remembered, without counting them twice:
        // the total stays at 3.
        QCOMPARE(selectedRows(), (QList<int>{0, 1}));
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Selected: 3"));

        // Unticking everything hides the bar again.
        m_page->grid()->selectAllBox()->click(); // partly ticked: selects the whole page
        QCOMPARE(selectedRows().size(), 500);
        m_page->grid()->selectAllBox()->click();
        // Clearing page 1 takes away its 500 rows only. The one machine chosen on page 2 remains,
        // hence 1 and not 0.
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("Selected: 1"));
        QTest::mouseClick(pagerButton(QStringLiteral("pagerPage2")), Qt::LeftButton);
        QTRY_COMPARE(m_page->controller()->dataSource()->rows().size(), 200);
        // A second click on the selected row takes it out again; it was the last one, so the bar
        // has nothing left to count.
        clickCell(m_page->grid()->mainView(), 3);
        QTRY_VERIFY(!bar->isVisible());
    }

    // The fourteen actions do not widen the page past a narrower window: the header's
    // buttons stay on screen and the strip scrolls instead.
    void selectionBarFitsANarrowWindow()
    {
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        m_page->resize(1000, 700);
        clickCheckBox(0);
        auto *bar = m_page->findChild<FleetSelectionBar *>(QStringLiteral("selectionBar"));
        QTRY_VERIFY(bar->isVisible() && bar->height() > 0);
        auto *customColumns = m_page->findChild<QPushButton *>(QStringLiteral("customColumns"));
        // Maps the button's right edge into page coordinates. It is polled because the layout
        // settles through the event loop after the resize and after the bar opens.
        QTRY_VERIFY(customColumns->mapTo(m_page.get(), QPoint(customColumns->width(), 0)).x() <= m_page->width());
        QVERIFY(m_page->grid()->mapTo(m_page.get(), QPoint(m_page->grid()->width(), 0)).x() <= m_page->width());
        // A top-level widget does not shrink below the minimum its layout asks for. If the bar
        // raised that minimum, the page would itself grow wider and the two edge checks above
        // would still pass, so the minimum is checked against 1000 directly.
        QVERIFY(m_page->minimumSizeHint().width() < 1000);
    }

    // Scrolled to the end both ways, the frozen rows stand level with the scrolled ones and
    // end above the horizontal scroll bar, in a tall and in a short window.
    void frozenRowsLineUpAtTheBottom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tall") << QSize(1400, 900);
        QTest::newRow("short") << QSize(1000, 500);
    }
    void frozenRowsLineUpAtTheBottom()
    {
        QFETCH(QSize, size);
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        m_page->resize(size);
        FleetGridView *frozen = m_page->grid()->frozenView();
        FleetGridView *main = m_page->grid()->mainView();
        QScrollBar *vertical = main->verticalScrollBar();
        // The scroll range is known only after layout. Setting the maximum while it is still zero
        // would scroll nowhere and the test would compare the top rows.
        QTRY_VERIFY(vertical->maximum() > 0);
        vertical->setValue(vertical->maximum());
        main->horizontalScrollBar()->setValue(main->horizontalScrollBar()->maximum());
        // Only the main view was scrolled; the frozen view has to follow to the same value by
        // itself.
        QCOMPARE(frozen->verticalScrollBar()->value(), vertical->value());

        const int last = m_page->grid()->sortModel()->rowCount() - 1;
        // A cell's rectangle is relative to its own viewport. Mapping it to the grid gives both
        // views a common origin, so their heights can be compared.
        const auto rowTop = [this, last](FleetGridView *view, int column) {
            return view->viewport()->mapTo(m_page->grid(), view->visualRect(view->model()->index(last, column)).topLeft()).y();
        };
        // Starts after the frozen columns and passes over hidden ones, because a hidden column has
        // no cell rectangle to measure.
        int mainColumn = FleetGrid::frozenColumns;
        while (main->isColumnHidden(mainColumn))
            ++mainColumn;
        QCOMPARE(rowTop(frozen, 2), rowTop(main, mainColumn));
        const auto bottomOf = [this](QWidget *widget) { return widget->mapTo(m_page->grid(), QPoint(0, widget->height())).y(); };
        // Equal viewport bottoms show that the frozen view leaves out the strip the main view
        // gives to its horizontal scroll bar. The next check confirms that this shared edge lies
        // at or above the bar's top.
        QCOMPARE(bottomOf(frozen->viewport()), bottomOf(main->viewport()));
        QVERIFY(bottomOf(frozen->viewport()) <= main->horizontalScrollBar()->mapTo(m_page->grid(), QPoint(0, 0)).y());
    }

    // The first tick opens the selection bar without moving the rows: the next click lands
    // on the row under the pointer.
    void firstTickLeavesTheRowsInPlace()
    {
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        FleetGridView *main = m_page->grid()->mainView();
        // Measures rows 0, 3 and 10 against the page and not the grid: if the opening bar pushed
        // the whole grid down, the positions inside the grid would stay the same and hide the
        // move.
        const auto rowTops = [this, main] {
            QList<int> tops;
            for (int row : {0, 3, 10})
                tops.append(main->viewport()->mapTo(m_page.get(), main->visualRect(main->model()->index(row, 6)).topLeft()).y());
            return tops;
        };
        const QList<int> before = rowTops();
        auto *bar = m_page->findChild<FleetSelectionBar *>(QStringLiteral("selectionBar"));

        clickCheckBox(0);
        // Once it has grown in, however long the machine takes for that.
        const auto *growth = bar->findChild<QVariantAnimation *>();
        // Makes sure there is an animation before the wait below reads its state through this
        // pointer.
        QVERIFY(growth);
        // An animation that has not started is also in the Stopped state, so the bar must be
        // visible as well before the growth counts as finished.
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && growth->state() == QAbstractAnimation::Stopped, 30000);
        QCOMPARE(rowTops(), before);
        QVERIFY(bar->height() > 0);

        clickCheckBox(3);
        // The second click adds its row and leaves the first one selected.
        QCOMPARE(selectedRows(), (QList<int>{0, 3}));
    }

    // Select-all takes the page in the order the table shows it, here sorted descending, so
    // the send-to line and the commands follow that order.
    void selectAllKeepsTheTableOrder()
    {
        const QString place = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 1; i <= 40; ++i)
            records.append(FleetTestServices::machine(place, QStringLiteral("10.9.0.%1").arg(i), QStringLiteral("o%1").arg(i)));
        openPage(records);
        FleetGridView *frozen = m_page->grid()->frozenView();
        // The column's position is looked up by key, as the order of columns can change; the same
        // number serves as header section and model column.
        const int ip = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("ip")));
        QHeaderView *header = frozen->horizontalHeader();
        // Aims at the middle of the section, away from the edges where a press would resize the
        // column.
        const QPoint section(header->sectionViewportPosition(ip) + header->sectionSize(ip) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
        // The first click sorts ascending and the second descending. Waiting longer than the
        // double-click interval keeps Qt from joining them into one double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
        const QStringList shown = shownColumn(ip);
        QCOMPARE(shown.first(), QStringLiteral("10.9.0.40"));

        m_page->grid()->selectAllBox()->click();
        QStringList selected;
        for (const GridRow &row : m_page->controller()->multipleMap().rows())
            selected.append(row.text(u"ip"));
        // Both the controller's stored selection and the addresses for commands must match the
        // rows as shown, from .40 down to .1, and not the order in which they were saved.
        QCOMPARE(selected, shown);
        QCOMPARE(m_page->controller()->sendCommandAction()->selectedAddresses(), shown);
    }

    void rightAndDoubleClickLeaveTheSelection()
    {
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        FleetGridView *view = m_page->grid()->mainView();
        const QPoint cell = view->visualRect(view->model()->index(2, 6)).center();

        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
        QVERIFY(selectedRows().isEmpty());
        // The gesture's clicks are refused for a moment.
        QVERIFY(m_page->grid()->selectionSuppressed());
        // This left click falls in the short period after the right click during which selection
        // is held back, so it must change nothing. The wait that follows lets the period end
        // before the same click is tried again.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(selectedRows().isEmpty());
        QTRY_VERIFY(!m_page->grid()->selectionSuppressed());

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(selectedRows(), QList<int>{2});
        // Separates the selecting click from the pair below, so that only the pair forms the
        // double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        // The single clicks inside a double click may touch the selection on the way, but the row
        // has to end up selected as before, and the controller must hold it once.
        QCOMPARE(selectedRows(), QList<int>{2});
        QCOMPARE(m_page->controller()->multipleMap().size(), 1);
    }

    // A header dropped elsewhere is put back on screen; the controller's order moves and is stored.
    void headerDragChangesTheStoredOrder()
    {
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        QHeaderView *header = m_page->grid()->frozenView()->horizontalHeader();
        const int ip = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("ip")));
        // Confirms the starting order id, sequence, ip, on which the drop position and the
        // expected result depend.
        QCOMPARE(ip, 2);

        // Drag the "IP" header onto the left half of "Order".
        QWidget *headerArea = header->viewport();
        const int y = header->height() / 2;
        const QPoint start(header->sectionViewportPosition(ip) + header->sectionSize(ip) / 2, y);
        // Three pixels inside the left edge of section 1 is well within its left half, so the drop
        // means "before Order" and not "after" it.
        const QPoint drop(header->sectionViewportPosition(1) + 3, y);
        QTest::mousePress(headerArea, Qt::LeftButton, {}, start);
        // Moves in ten equal parts, the tenth landing exactly on the drop point; over a distance
        // of 100 pixels each step is 10. A header takes a press for a drag only after the pointer
        // has travelled some way. The events are built by hand so that each reports the left
        // button as held.
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = start + (drop - start) * step / 10;
            QMouseEvent move(QEvent::MouseMove, at, headerArea->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(headerArea, &move);
        }
        QTest::mouseRelease(headerArea, Qt::LeftButton, {}, drop);

        // With nothing stored the fallback is an empty list, so the comparison below fails with a
        // readable message.
        const QStringList stored = HiCache::getInstance().get<QStringList>(PrefKeys::columnOrderKey).value_or(QStringList());
        QCOMPARE(stored.mid(0, 3), (QStringList{"id", "ip", "sequence"}));
        QCOMPARE(m_page->controller()->dataSource()->columnOrder(), stored);
        // The new order lives in the model's columns, so the header's own section move has to be
        // undone. If both stayed, the two moves would cancel out on screen and IP would appear in
        // its old place.
        QCOMPARE(header->visualIndex(1), 1);
        QCOMPARE(m_page->grid()->sortModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("IP"));
        QCOMPARE(m_page->grid()->sortModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Order"));
        QCOMPARE(m_page->grid()->sortModel()->index(0, 1).data().toString(), QStringLiteral("10.0.0.1"));
    }

    void chipHidesAColumn()
    {
        openPage(storedMachines(FleetTestServices::currentPlaceId()));
        const int dna = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("dna")));
        QVERIFY(!m_page->grid()->mainView()->isColumnHidden(dna));

        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("customColumns")), Qt::LeftButton);
        QPushButton *chip = nullptr;
        // The search runs again on each poll and keeps its result in chip, since the panel with
        // the chips may appear some time after the click. It starts from the window because the
        // panel need not lie inside the page.
        QTRY_VERIFY((chip = m_page->window()->findChild<QPushButton *>(QStringLiteral("columnDna"))) != nullptr);
        QVERIFY(chip->isChecked());
        chip->click();

        QTRY_VERIFY(m_page->grid()->mainView()->isColumnHidden(dna));
        // Both views use the same column numbers, so a column hidden in the main view alone could
        // show up among the frozen ones.
        QVERIFY(m_page->grid()->frozenView()->isColumnHidden(dna));
        ModalSheet::closeTop(m_page.get());
    }

    // Sorting by IP orders the addresses as numbers, alarm suffixes aside; the alarm shows
    // on its colour; a miner's markup stays text.
    void sortsAddressesAsNumbersAndShowsAlarms()
    {
        const QString place = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (const char *ip : {"10.0.0.10", "10.0.0.9", "10.0.0.100", "9.1.1.1"})
            records.append(FleetTestServices::machine(place, QString::fromLatin1(ip), QString::fromLatin1(ip)));
        records[0].execType = QStringLiteral("1");
        records[0].worker = QStringLiteral("<b>bold</b>");
        openPage(records);
        FleetGridView *frozen = m_page->grid()->frozenView();
        const int ip = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("ip")));

        const QRect section(frozen->horizontalHeader()->sectionViewportPosition(ip), 0,
                            frozen->horizontalHeader()->sectionSize(ip), frozen->horizontalHeader()->height());
        QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, {}, section.center());
        QCOMPARE(shownColumn(ip), (QStringList{"9.1.1.1", "10.0.0.9", "10.0.0.10", "10.0.0.100"}));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, {}, section.center());
        QCOMPARE(shownColumn(ip), (QStringList{"10.0.0.100", "10.0.0.10", "10.0.0.9", "9.1.1.1"}));

        const QModelIndex alarmed = m_page->grid()->sortModel()->index(1, ip);
        QCOMPARE(alarmed.data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF8425));
        QCOMPARE(alarmed.data(Qt::ToolTipRole).toString(), QStringLiteral("Mining pool error, please check the mining pool settings"));
        // The copy key copies what the cell shows: the address without its alarm suffix.
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(alarmed).center());
        // The click before it makes the alarmed cell the current one, which is where the copy key
        // takes its text from.
        QTest::keySequence(frozen, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.10"));
        // A right click logs the address cell as it stands, alarm suffix included.
        QTest::mouseClick(frozen->viewport(), Qt::RightButton, {}, frozen->visualRect(alarmed).center());
        QTRY_VERIFY(logText().contains(QStringLiteral(u"右键ip = 10.0.0.10-pool")));
        const int worker = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("worker")));
        // The model hands out the tags unchanged as part of the name.
        QCOMPARE(m_page->grid()->sortModel()->index(1, worker).data().toString(), QStringLiteral("<b>bold</b>"));

        // A column that does not sort keeps the order.
        const int dna = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("dna")));
        QHeaderView *mainHeader = m_page->grid()->mainView()->horizontalHeader();
        QTest::mouseClick(mainHeader->viewport(), Qt::LeftButton, {},
                          QPoint(mainHeader->sectionViewportPosition(dna) + 5, mainHeader->height() / 2));
        // The order is still descending from the second click on IP; a sort by dna, or a reset,
        // would have put another address first.
        QCOMPARE(shownColumn(ip).first(), QStringLiteral("10.0.0.100"));
    }

    // One Rescan from the page fills the table from the test miner farm.
    void rescanFillsTheTable()
    {
        FakeFarm farm;
        QVERIFY2(farm.start({.tarsio = 3, .antminer = 2, .base = "127.60.0.1"}), qPrintable(farm.error()));
        QStringList addresses;
        for (int i = 0; i < 5; ++i)
            addresses.append(farm.address(i));
        FleetTestServices::storeAddresses(QStringLiteral("127.60.0.1-5"), addresses);
        openPage({});
        auto *stack = m_page->findChild<QWidget *>(QStringLiteral("tableStack"));
        QVERIFY(m_page->findChild<QLabel *>(QStringLiteral("emptyState"))->isVisible());

        auto *rescan = m_page->findChild<QPushButton *>(QStringLiteral("rescan"));
        QTest::mouseClick(rescan, Qt::LeftButton);
        // The button must be off right after the click. Without this check the wait below could
        // pass before the scan had even begun, as it takes the button coming back on for the end
        // of the scan.
        QVERIFY(!rescan->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(rescan->isEnabled(), 30000);
        QCOMPARE(m_page->controller()->dataSource()->rows().size(), 5);
        // The grid has taken the place of the empty-state label that was on show before the scan.
        QVERIFY(m_page->grid()->isVisibleTo(stack));
        QVERIFY(m_page->grid()->isVisible());
        QVERIFY(!m_page->findChild<QWidget *>(QStringLiteral("scanProgress"))->isVisible());
    }

    // The fleet page's alerts name their button "确定" as the operations give it, in the
    // interface language, and are wide enough for their message on one line.
    void alertsSayOkInTheirLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownMessage");
        QTest::addColumn<QString>("ok");
        // Title and message go in as Chinese text in each row. With "zh" they come out unchanged,
        // while the "en" row expects them translated.
        QTest::newRow("no IP data") << "zh" << QStringLiteral(u"提示") << QStringLiteral(u"无IP数据") << QStringLiteral(u"提示")
                                    << QStringLiteral(u"无IP数据") << QStringLiteral(u"确定");
        QTest::newRow("no pool") << "zh" << QStringLiteral(u"错误") << QStringLiteral(u"请选择矿池") << QStringLiteral(u"错误")
                                 << QStringLiteral(u"请选择矿池") << QStringLiteral(u"确定");
        QTest::newRow("no pool, English") << "en" << QStringLiteral(u"错误") << QStringLiteral(u"请选择矿池") << "Error"
                                          << "Please select a mining pool" << "Ok";
    }

    void alertsSayOkInTheirLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        openPage({});
        // The language is changed after the page was built, so the alert has to choose its texts
        // when it is raised.
        Translator::instance().setLanguage(language);
        static_cast<FleetView *>(m_page.get())->alert(title, message);
        QMessageBox *box = nullptr;
        // The null test comes first, so isVisible is not called until the box exists. That the
        // test gets here with the box still open also shows that alert does not wait for an
        // answer.
        QTRY_VERIFY((box = m_page->findChild<QMessageBox *>(QStringLiteral("fleetAlert"))) && box->isVisible());
        QTEST(box->windowTitle(), "shownTitle");
        QTEST(box->informativeText(), "shownMessage");
        QPushButton *ok = box->findChild<QPushButton *>(QStringLiteral("alertOk"));
        QVERIFY(ok);
        QTEST(ok->text(), "ok");
        // This is the object name Qt itself gives to the label with the informative text of a
        // message box.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        // A label at least as wide as its text measured in its own font has no need to wrap it. On
        // failure the actual width is printed.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(box->informativeText()),
                 qPrintable(QStringLiteral("%1 px").arg(label->width())));
        box->close();
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

private:

    void openPage(const QList<MachineLogModel> &records)
    {
        // The machines are saved before the page is built, so that its first load finds them. An
        // empty list skips the save and opens an empty page.
        if (!records.isEmpty())
            QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
        m_page = std::make_unique<PcHomePage>();
        m_page->resize(1400, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // Waits for the first page of rows, at most 500: 700 records give 500, 40 give 40 and an
        // empty list 0.
        QTRY_COMPARE(m_page->controller()->dataSource()->rows().size(), qsizetype(std::min<qsizetype>(records.size(), 500)));
    }

    // The tick boxes are drawn in the frozen view's vertical header, so the click goes there at
    // the middle of the row's section. The row has to be scrolled into view, as the position is
    // relative to the visible area.
    void clickCheckBox(int row)
    {
        QHeaderView *checks = m_page->grid()->frozenView()->verticalHeader();
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
    }

    // Clicks the first column this view shows, since a hidden column has no rectangle to aim at.
    // The view needs at least one visible column and the row has to be on screen.
    void clickCell(FleetGridView *view, int row)
    {
        int column = 0;
        while (view->isColumnHidden(column))
            ++column;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, column)).center());
    }

    QToolButton *pagerButton(const QString &name)
    {
        auto *button = m_page->findChild<QToolButton *>(name);
        return button;
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : m_page->grid()->frozenView()->selectionModel()->selectedRows())
            rows.append(index.row());
        // Qt returns the rows in the order of its selection ranges, so they are sorted to allow
        // comparison with a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Reads through the sort model, which makes row 0 the top row on screen, whatever order the
    // data source keeps.
    QStringList shownColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < m_page->grid()->sortModel()->rowCount(); ++row)
            texts.append(m_page->grid()->sortModel()->index(row, column).data().toString());
        return texts;
    }

    // Owns the page under test and is null between tests; resetting it destroys the page together
    // with its child widgets.
    std::unique_ptr<PcHomePage> m_page;
};

// Supplies a main function that creates the QApplication the widgets need. The moc include after
// it is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPcHomePage)
#include "TestPcHomePage.moc"
