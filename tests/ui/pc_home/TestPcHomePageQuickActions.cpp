/*
 * Runs the LED-on action over six simulated miners, three of which are set up to fail. Stored
 * records fill the page's grid, ticked rows become the controller's selection, and the action
 * button sends the command to those miners through background workers. The counts in the result
 * message, the miners' own journals and the filtered grid are then checked against the same lists
 * of expected addresses. The steps build on each other: the farm and the services start first, and
 * the page is destroyed before the workers are ended and the services are torn down.
 */
#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "support/FakeFarm.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/util/Timeouts.h"
#include "fleet/GridRow.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSelectionBar.h"
#include "ui/pc_home/FleetSnackBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/sheet/ModalSheet.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString kBase = QStringLiteral("127.68.0.1");
// Compared whole with a miner's journal, so a second command or a changed parameter fails the
// test.
const QString kLedOn = QStringLiteral("ascset|0,led,0-1");

// Takes the list by value, so the caller's list keeps its order. Comparing sorted copies checks
// which addresses are present without fixing the order of grid rows or search text.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// A quick action pressed on the real fleet page, over simulated miners: the busy sheet while
// the workers run, the result message that closes it, and its failed-list button.
class TestPcHomePageQuickActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        QVERIFY2(m_farm.start({.tarsio = 4, .antminer = 2, .base = kBase}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // The page goes first so that no widget is left to start work or receive results. Workers
        // then get up to 10000 ms to end, and only after that are the services they may use taken
        // away.
        m_page.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void ledOnShowsBusySheetThenResultWhoseButtonFiltersToTheFailed()
    {
        // Miner 0 (127.68.0.1) and miner 4 (an Antminer) are dead; miner 5, the other
        // Antminer, has no LED switch on this port and answers with an error status. The
        // stored 127.68.0.10 is never selected: it only shows that the filter keeps exact
        // addresses.
        FakeMinerBehaviour refuse;
        refuse.answer = FakeMinerBehaviour::Answer::Refuse;
        m_farm.setBehaviour(0, refuse);
        m_farm.setBehaviour(4, refuse);
        const QStringList dead{m_farm.address(0), m_farm.address(4)};
        // Six miners are ticked and these three fail, which gives the "3 successful" and "3
        // failed" expected later. The dead ones are also kept apart, because only they must have
        // an empty journal.
        const QStringList failed = dead + QStringList{m_farm.address(5)};

        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            // Follows the farm's make-up: indexes 0 to 3 are the four Tarsio miners, 4 and 5 the
            // two Antminers.
            record.machineType = i < 4 ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            records.append(record);
        }
        // Its address begins with that of miner 0, so a filter matching by substring would show
        // four rows instead of three.
        records.append(FleetTestServices::machine(placeId, QStringLiteral("127.68.0.10"), QStringLiteral("dna-look-alike")));
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());

        m_page = std::make_unique<PcHomePage>();
        m_page->resize(1400, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        PcHomeController *controller = m_page->controller();
        // Rows arrive after the page is shown, so this waits for all seven records before any row
        // is looked up.
        QTRY_COMPARE(controller->dataSource()->rows().size(), qsizetype(records.size()));

        // Tick the six miners of the farm.
        const int ip = static_cast<int>(controller->columnOrder().indexOf(QStringLiteral("ip")));
        // Rows are counted in the sorted model, the one the grid shows, so a row number here is
        // also the row to click.
        FleetSortModel *model = m_page->grid()->sortModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The look-alike address gives -1 and stays unticked, which leaves six of the seven
            // rows selected.
            if (m_farm.indexOf(model->index(row, ip).data().toString()) >= 0)
                clickCheckBox(row);
        }
        QCOMPARE(controller->multipleMap().size(), qsizetype(m_farm.size()));
        auto *bar = m_page->findChild<FleetSelectionBar *>(QStringLiteral("selectionBar"));
        auto *ledOn = bar->findChild<QPushButton *>(QStringLiteral("action_1"));
        QVERIFY(ledOn);
        QTRY_VERIFY(ledOn->isVisible());

        QTest::mouseClick(ledOn, Qt::LeftButton);
        // The busy sheet opens at once; the workers' results come later, through the event loop.
        const QPointer<ModalSheet> busy = ModalSheet::top(m_page.get());
        // Checked without waiting: the sheet must already exist when the click returns.
        QVERIFY(busy);
        QVERIFY(busy->page()->findChild<QWidget *>(QStringLiteral("common_command_sheet_page")));
        auto *busyText = busy->page()->findChild<QLabel *>(QStringLiteral("busyText"));
        QCOMPARE(busyText->text(), QStringLiteral(u"Processing instructions…"));

        // Assigned inside the polled condition below, so the pointer found by the last attempt is
        // still there for the later checks.
        FleetSnackBar *snackBar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((snackBar = m_page->window()->findChild<FleetSnackBar *>(QStringLiteral("snackBar"))),
                                 30000);
        // The QPointer turns null only when the sheet is destroyed, so hiding it would not be
        // enough.
        QTRY_VERIFY(busy.isNull());
        QVERIFY(!ModalSheet::top(m_page.get()));
        QCOMPARE(snackBar->findChild<QLabel *>(QStringLiteral("snackBarText"))->text(),
                 QStringLiteral("3 successful\n3 failed"));
        // Miner 5 counts as failed but is not dead: the command reached it and was answered with
        // an error, so its journal holds the command. Miners 0 and 4 must have recorded nothing.
        for (int i = 0; i < m_farm.size(); ++i)
            QCOMPARE(m_farm.journal(i), dead.contains(m_farm.address(i)) ? QStringList() : QStringList{kLedOn});

        auto *check = snackBar->findChild<QPushButton *>(QStringLiteral("snackBarAction"));
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("Check"));
        QTest::mouseClick(check, Qt::LeftButton);

        // Read straight after the click with no retry, so the filter has to be applied by the time
        // the click returns.
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append(GridRow::bareAddress(model->index(row, ip).data().toString()));
        QCOMPARE(sorted(shown), sorted(failed));
        auto *search = m_page->findChild<QLineEdit *>(QStringLiteral("searchField"));
        QVERIFY(search);
        // The button also writes the failed addresses into the search field, joined by commas, so
        // the user sees what the grid is filtered by.
        QCOMPARE(sorted(search->text().split(u',', Qt::SkipEmptyParts)), sorted(failed));
        // Filtering drops the selection in both places that hold it, the controller's map and the
        // view's selection model. The bar may take longer to hide, hence the retry below.
        QVERIFY(controller->multipleMap().isEmpty());
        QVERIFY(m_page->grid()->frozenView()->selectionModel()->selectedRows().isEmpty());
        QTRY_VERIFY(!bar->isVisible());
    }

private:
    // Ticks a row as a user would. The check boxes are drawn in the frozen view's vertical header,
    // so the click goes to that header's viewport, in the middle of the row's section. A section
    // starting at y 120 with height 40 is clicked at y 140. The position is relative to the
    // viewport, so the row must be scrolled into view.
    void clickCheckBox(int row)
    {
        QHeaderView *checks = m_page->grid()->frozenView()->verticalHeader();
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
    }

    FakeFarm m_farm;
    // Empty until the test creates the page, and emptied again in cleanupTestCase, where resetting
    // an empty pointer does no harm.
    std::unique_ptr<PcHomePage> m_page;
};

// The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestPcHomePageQuickActions)
#include "TestPcHomePageQuickActions.moc"
