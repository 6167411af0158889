/*
 * Drives the fleet page by simulated clicks against two simulated miners, to check what the
 * machine detail sheet shows before and after it asks a miner for fresh data. Qt Test calls init()
 * before each test row; it empties the tables, stores two records and builds a new page, while the
 * farm of miners is shared by the whole run. The stored version and dna texts begin with
 * "stored-", which tells them from what a miner reports. The tests reach the sheet through
 * openDetail(), which builds on rightClick(), and tickedAddresses() reads the selection back from
 * the grid.
 */
#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "support/FakeFarm.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "ui/pc_home/CustomDataPager.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/pc_home/MachineDetailContent.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTheme.h"

#include <QAction>
#include <QHeaderView>
#include <QAccessible>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// A loopback address, so no request leaves this machine. The two miners take it and the next one
// up; the filler records of the paging test use 127.134.10 to 127.134.15 and don't collide with
// them.
const QString kBase = QStringLiteral("127.134.0.1");

// The value shown for a field of the sheet's list, or a null text when it has no such row.
QString shownValue(const QTableWidget *fields, const QString &name)
{
    // The name must match exactly and the first matching row wins. Cells are read without a null
    // check, so the rows passed on the way need an item in column 0.
    for (int row = 0; row < fields->rowCount(); ++row) {
        if (fields->item(row, 0)->text() == name)
            return fields->item(row, 1)->text();
    }
    return QString();
}

} // namespace

// The row menu and the machine detail sheet on the real fleet page, over simulated miners.
class TestMachineDetailSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // The tests compare menu entries, button texts and tooltips in English.
        Translator::instance().setLanguage(QStringLiteral("en"));
        // Tarsio miners come first in the farm: index 0 is the maker's miner and index 1 the
        // Antminer, which the tests rely on.
        QVERIFY2(m_farm.start({.tarsio = 1, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // The page goes before the workers are waited for, and the services go last because the
        // other two may still use them.
        m_page.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        // The last test's page has to be gone before its tables are emptied and refilled beneath
        // it.
        m_page.reset();
        FleetTestServices::clearTables();
        const QString placeId = FleetTestServices::currentPlaceId();
        MachineLogModel tarsio = FleetTestServices::machine(placeId, m_farm.address(0), QStringLiteral("stored-0"));
        tarsio.ver = QStringLiteral("stored-version");
        MachineLogModel antminer = FleetTestServices::machine(placeId, m_farm.address(1), QStringLiteral("stored-1"));
        // These fields mark the second record as the other family. The refresh test expects a
        // different first command for each family.
        antminer.machineType = QStringLiteral(u"蚂蚁矿机");
        antminer.execType = QStringLiteral("2");
        antminer.ver = QStringLiteral("stored-version");
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog({tarsio, antminer}).isOk());
        // Built after the records are saved, so that its first load finds them.
        m_page = std::make_unique<PcHomePage>();
        m_page->resize(1400, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // The rows may arrive after the window is shown, so this polls. The cast is there because
        // QCOMPARE wants both sides of one type.
        QTRY_COMPARE(m_page->controller()->dataSource()->rows().size(), qsizetype(2));
    }

    // A right click on the alarmed row opens the three-entry menu; "Detail" opens the sheet
    // with the stored values, and RAW asks the miner by its own family's road and shows the raw
    // reply; "Format" then lists the fresh record's values.
    void detailSheetShowsAndRefreshes_data()
    {
        // The index in the farm, used both to find the row and to read that miner's journal and
        // state.
        QTest::addColumn<int>("miner");
        QTest::addColumn<QString>("firstCommand");
        QTest::newRow("maker's miner") << 0 << QStringLiteral("estats");
        QTest::newRow("antminer, alarmed") << 1 << QStringLiteral(R"({"command":"stats","new_api":true})");
    }

    void detailSheetShowsAndRefreshes()
    {
        QFETCH(int, miner);
        QFETCH(QString, firstCommand);
        QMenu *menu = rightClick(m_farm.address(miner));
        QVERIFY(menu);
        QStringList labels;
        for (QAction *action : menu->actions())
            labels.append(action->text());
        QCOMPARE(labels, (QStringList{"Detail", "Export Log", "Open with default browser"}));
        for (QAction *action : menu->actions())
            QCOMPARE(menu->actionGeometry(action).height(), 48);
        // Triggering an action from code doesn't dismiss the popup as a click would, hence the
        // close() after it.
        menu->findChild<QAction *>(QStringLiteral("rowMenuItem0"))->trigger();
        menu->close();

        QPointer<ModalSheet> sheet;
        QTRY_VERIFY((sheet = ModalSheet::top(m_page.get())));
        auto *content = sheet->page()->findChild<MachineDetailContent *>();
        QVERIFY(content);
        // Field values mean nothing until loading has ended, so the checks below wait for it.
        QTRY_VERIFY(!content->isLoading());
        auto *fields = content->findChild<QTableWidget *>(QStringLiteral("detailFields"));
        QVERIFY(fields && fields->isVisible());
        QCOMPARE(fields->rowCount(), 118);
        // The list stands 20 px from each side of the sheet's body.
        const QPoint left = fields->viewport()->mapTo(content, QPoint(0, 0));
        // Measured on the viewport, where the cells are drawn, not on the table's frame. With a
        // content width of 600 and a viewport of 560 starting at 20, the right gap is 600 - (20 +
        // 560) = 20.
        QCOMPARE(left.x(), 20);
        QCOMPARE(content->width() - (left.x() + fields->viewport()->width()), 20);
        // The names in the theme's readable blue (a lighter one on the dark theme).
        QCOMPARE(fields->item(0, 0)->foreground().color(), AppColors::detailKeyColor(AppTheme::currentScheme()));
        // The list puts ": " before each of these values, so the expected texts carry it too.
        QCOMPARE(shownValue(fields, QStringLiteral("ver")), QStringLiteral(": stored-version"));
        QCOMPARE(shownValue(fields, QStringLiteral("dna")), QStringLiteral(": stored-") + QString::number(miner));
        QCOMPARE(content->button()->text(), QStringLiteral("RAW"));
        QCOMPARE(content->button()->toolTip(), QStringLiteral("Get the latest machine data"));

        // Emptied just before the click, so entry 0 of the journal is the first command that RAW
        // sends.
        m_farm.clearJournals();
        QTest::mouseClick(content->button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!content->rawText().isEmpty(), 20000);
        // value(0) gives an empty string for an empty journal, so a missing request fails the
        // comparison instead of stopping the program.
        QCOMPARE(m_farm.journal(miner).value(0), firstCommand);
        auto *raw = content->findChild<QPlainTextEdit *>(QStringLiteral("detailRaw"));
        QVERIFY(raw->isVisible());
        // The dna of the simulated miner differs from the stored one, which proves that the text
        // came from the reply.
        QVERIFY(raw->toPlainText().contains(m_farm.state(miner).dna));
        QCOMPARE(content->button()->text(), QStringLiteral("Format"));

        // The same button now leads back to the list. The checks follow without a wait, so the
        // switch has to happen within the click.
        QTest::mouseClick(content->button(), Qt::LeftButton);
        QVERIFY(fields->isVisible());
        QVERIFY(shownValue(fields, QStringLiteral("ver")) != QStringLiteral(": stored-version"));
        // Compares the beginning alone, which leaves room for text after the dna.
        QVERIFY(shownValue(fields, QStringLiteral("dna")).startsWith(QStringLiteral(": ") + m_farm.state(miner).dna));
        sheet->close();
    }

    // A value's alert covers the sheet: every cell of the list says it is disabled, as does
    // the raw page the sheet does not show; with the alert gone the cells are enabled again.
    void cellsBeneathTheValueAlertReportDisabled()
    {
        MachineDetailContent *content = openDetail(m_farm.address(0));
        QVERIFY(content);
        auto *fields = content->findChild<QTableWidget *>(QStringLiteral("detailFields"));
        // The cell's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the table. Column 1 holds the value.
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualRect(fields->model()->index(0, 1)).center());
        QPointer<QMessageBox> alert;
        QTRY_VERIFY((alert = content->window()->findChild<QMessageBox *>(QStringLiteral("detailValueAlert"))));
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(fields)->tableInterface();
        QVERIFY(table);
        // The first two rows and the last stand for the whole list: with 118 rows these are 0, 1
        // and 117.
        for (int row : {0, 1, fields->rowCount() - 1}) {
            for (int column : {0, 1})
                QVERIFY2(table->cellAt(row, column)->state().disabled, qPrintable(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
        auto *raw = content->findChild<QPlainTextEdit *>(QStringLiteral("detailRaw"));
        QVERIFY(QAccessible::queryAccessibleInterface(raw)->state().disabled);
        alert->done(QMessageBox::Ok);
        // The pointer turns null when the alert is destroyed, so this waits for its deletion and
        // not just for it to hide.
        QTRY_VERIFY(!alert);
        QVERIFY(!table->cellAt(0, 1)->state().disabled);
        // Still disabled with the alert gone, because the list is the page on show and not the raw
        // text.
        QVERIFY(QAccessible::queryAccessibleInterface(raw)->state().disabled);
        ModalSheet::of(content)->close();
    }

    // A miner that no longer answers: the list stays with the stored values.
    void silentMinerKeepsTheList()
    {
        // Opening the sheet works with this behaviour too, since the list is first filled from the
        // stored record.
        FakeMinerBehaviour silent;
        silent.answer = FakeMinerBehaviour::Answer::CloseAtOnce;
        m_farm.setBehaviour(0, silent);
        MachineDetailContent *content = openDetail(m_farm.address(0));
        QVERIFY(content);
        QPointer<ModalSheet> sheet = ModalSheet::of(content);
        m_farm.clearJournals();
        QTest::mouseClick(content->button(), Qt::LeftButton);
        // A miner that closes at once may have no command to record, so a connection counts as
        // proof that it was asked.
        QTRY_VERIFY_WITH_TIMEOUT(!m_farm.journal(0).isEmpty() || m_farm.connectionCount(0) > 0, 10000);
        // Leaves time for a late result to reach the sheet before the checks that nothing changed.
        QTest::qWait(300);
        QVERIFY(content->rawText().isEmpty());
        QCOMPARE(content->button()->text(), QStringLiteral("RAW"));
        auto *fields = content->findChild<QTableWidget *>(QStringLiteral("detailFields"));
        QCOMPARE(shownValue(fields, QStringLiteral("ver")), QStringLiteral(": stored-version"));
        // The farm outlives this test, so the default behaviour is put back for the tests that
        // follow.
        m_farm.setBehaviour(0, FakeMinerBehaviour());
        sheet->close();
    }

    // Rows ticked before a single-machine refresh are ticked after its reload, and only they
    // are selected; the reload stays on the page the pager marks, page 3 here.
    void refreshKeepsTheTicksAndThePage()
    {
        // 1 100 records that no miner answers for, then the maker's miner: three pages of
        // 500, the miner's row the last of page 3.
        FleetTestServices::clearTables();
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < 1100; ++i) {
            records.append(FleetTestServices::machine(placeId, QStringLiteral("127.134.%1.%2").arg(10 + i / 200).arg(1 + i % 200),
                                                      QStringLiteral("filler-%1").arg(i)));
        }
        records.append(FleetTestServices::machine(placeId, m_farm.address(0), QStringLiteral("stored-0")));
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
        PcHomeController *controller = m_page->controller();
        // The page still shows the two records init() stored, so it is told to read the new ones.
        controller->refreshDataSource();
        auto *pager = m_page->findChild<CustomDataPager *>();
        QTRY_VERIFY(pager->findChild<QToolButton *>(QStringLiteral("pagerPage3")));
        QTest::mouseClick(pager->findChild<QToolButton *>(QStringLiteral("pagerPage3")), Qt::LeftButton);
        QCOMPARE(controller->pageIndex(), 3);
        // 1101 records less the 1000 on the first two pages leave 101.
        QTRY_COMPARE(m_page->grid()->sortModel()->rowCount(), 101);

        QHeaderView *checks = m_page->grid()->frozenView()->verticalHeader();
        for (int row : {0, 1}) {
            // Hits the middle of the row's section in the vertical header. A section at 30 that is
            // 30 high is clicked at y = 30 + 15 = 45.
            QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                              QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
        }
        const QStringList ticked = tickedAddresses();
        QCOMPARE(ticked.size(), 2);
        // The controller keeps its own selection beside the grid's; both must name the same
        // addresses in the same order.
        QCOMPARE(controller->multipleMap().addresses(), ticked);

        MachineDetailContent *content = openDetail(m_farm.address(0));
        QVERIFY(content);
        QTest::mouseClick(content->button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!content->rawText().isEmpty(), 20000);
        ModalSheet::of(content)->close();

        QCOMPARE(controller->pageIndex(), 3);
        // The pager counts from 0 and the controller from 1, so both lines mean the third page.
        QCOMPARE(pager->currentPage(), 2);
        QVERIFY(pager->findChild<QToolButton *>(QStringLiteral("pagerPage3"))->isChecked());
        QCOMPARE(m_page->grid()->sortModel()->rowCount(), 101);
        // Comparing the whole list also catches an extra row, such as the refreshed miner becoming
        // selected.
        QCOMPARE(tickedAddresses(), ticked);
        QCOMPARE(controller->multipleMap().addresses(), ticked);
    }

private:
    // The addresses of the rows the grid shows ticked, top to bottom.
    QStringList tickedAddresses() const
    {
        FleetSortModel *model = m_page->grid()->sortModel();
        // Looked up by name, as the position of a column depends on the current column order.
        const int ip = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("ip")));
        QList<int> rows;
        for (const QModelIndex &index : m_page->grid()->frozenView()->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model promises no row order, so the rows are sorted to read from top to
        // bottom.
        std::sort(rows.begin(), rows.end());
        QStringList addresses;
        for (int row : rows)
            addresses.append(model->index(row, ip).data().toString());
        return addresses;
    }

    // Opens the detail sheet of that address through its row menu; the sheet's content once
    // it has loaded, or null.
    MachineDetailContent *openDetail(const QString &address)
    {
        QMenu *menu = rightClick(address);
        if (!menu)
            return nullptr;
        menu->findChild<QAction *>(QStringLiteral("rowMenuItem0"))->trigger();
        menu->close();
        MachineDetailContent *content = nullptr;
        // Looks the sheet and its content up anew on each poll, as neither need exist at first. On
        // a timeout content may point to a sheet that is still loading, which is why the result
        // depends on loaded.
        const bool loaded = QTest::qWaitFor([&] {
            ModalSheet *sheet = ModalSheet::top(m_page.get());
            content = sheet ? sheet->page()->findChild<MachineDetailContent *>() : nullptr;
            return content && !content->isLoading();
        });
        return loaded ? content : nullptr;
    }

    // Right-clicks the grid row of that address and gives the menu that opened.
    QMenu *rightClick(const QString &address)
    {
        PcHomeController *controller = m_page->controller();
        const int ip = static_cast<int>(controller->columnOrder().indexOf(QStringLiteral("ip")));
        FleetSortModel *model = m_page->grid()->sortModel();
        // The grid is split into two views over the same rows, and a click must land in the one
        // that shows the address column.
        FleetGridView *view = ip < FleetGrid::frozenColumns ? m_page->grid()->frozenView() : m_page->grid()->mainView();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!model->index(row, ip).data().toString().startsWith(address))
                continue;
            const QRect cell = view->visualRect(model->index(row, ip));
            QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell.center());
            QMenu *menu = nullptr;
            // The menu is found by name below the page. The lambda stores it in menu while it
            // polls, for 5 seconds at most.
            if (!QTest::qWaitFor([&] { return (menu = m_page->findChild<QMenu *>(QStringLiteral("rowMenu"))); }, 5000))
                return nullptr;
            return menu;
        }
        return nullptr;
    }

    FakeFarm m_farm;
    // Declared after the farm, so it is destroyed before it if cleanup didn't reset it.
    std::unique_ptr<PcHomePage> m_page;
};

QTEST_MAIN(TestMachineDetailSheet)
#include "TestMachineDetailSheet.moc"
