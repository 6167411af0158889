/*
 * Runs the work-mode change against two simulated miners and judges it by the commands that
 * arrived at them. Records go into the database before the page is built, so the grid has rows
 * without a scan; clicks then lead through selection, sheet and confirmation. The farm's journals
 * are the final evidence, because they show what reached a miner and in what order. The page is
 * held in a member so that cleanup can destroy it before the workers and the test services end.
 */
#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSnackBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString kBase = QStringLiteral("127.119.0.1");

} // namespace

// The work-mode switch on the real fleet page, over simulated miners: the sheet opened from
// the selection bar, the power mode with a level and a restart, Save, the confirmation and
// the result message, which closes the sheet.
class TestSwitchModeSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // The texts compared later are English, so the language is fixed before the page is built.
        Translator::instance().setLanguage(QStringLiteral("en"));
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
        // The second miner reports another cpu, which turns the same choice on the sheet into
        // different commands; the two journals at the end show the contrast. The state is edited
        // in a local copy and takes effect through setState.
        FakeMinerState v410 = m_farm.state(1);
        v410.cpu = QStringLiteral("V410");
        m_farm.setState(1, v410);
    }

    void cleanupTestCase()
    {
        // The page goes first, so that it cannot start new work while the workers are being ended;
        // the services go last, after the workers that may still be using them.
        m_page.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void powerModeWithRestartReachesEveryMiner()
    {
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            // The stored cpu must agree with what the simulated miner reports, or the record and
            // the device would describe different boards.
            record.cpu = m_farm.state(i).cpu;
            records.append(record);
        }
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk());
        m_page = std::make_unique<PcHomePage>();
        m_page->resize(1400, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        PcHomeController *controller = m_page->controller();
        QTRY_COMPARE(m_page->grid()->sortModel()->rowCount(), m_farm.size());
        // The check marks sit in the vertical header of the frozen view. A section at offset 30
        // with height 30 is clicked at y = 30 + 15 = 45, its middle.
        QHeaderView *checks = m_page->grid()->frozenView()->verticalHeader();
        for (int row = 0; row < m_farm.size(); ++row)
            QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                              QPoint(checks->width() / 2, checks->sectionViewportPosition(row) + checks->sectionSize(row) / 2));
        QCOMPARE(controller->multipleMap().size(), qsizetype(m_farm.size()));
        auto *changeMode = m_page->findChild<QPushButton *>(QStringLiteral("action_5"));
        QTRY_VERIFY(changeMode && changeMode->isVisible());

        QTest::mouseClick(changeMode, Qt::LeftButton);
        // The guarded pointer turns null when the sheet is destroyed, which is how the end of the
        // test recognises that it closed.
        const QPointer<ModalSheet> sheet = ModalSheet::top(m_page.get());
        QVERIFY(sheet && sheet->findChild<QWidget *>(QStringLiteral("switch_mode_sheet_page")));
        auto *modes = sheet->findChild<QComboBox *>(QStringLiteral("workMode"));
        QCOMPARE(modes->currentText(), QStringLiteral("Normal Mode"));
        QVERIFY(!sheet->findChild<SettingTextField *>(QStringLiteral("powerLevel")));
        QVERIFY(sheet->findChild<QAbstractButton *>(QStringLiteral("restartNo"))->isChecked());

        modes->setFocus();
        QTest::keyClick(modes, Qt::Key_Down);
        QTest::keyClick(modes, Qt::Key_Down);
        QTRY_COMPARE(modes->currentText(), QStringLiteral("Power Mode"));
        SettingTextField *level = nullptr;
        // The level field does not exist in Normal Mode, so the lookup is repeated inside the wait
        // until choosing Power Mode has created it.
        QTRY_VERIFY((level = sheet->findChild<SettingTextField *>(QStringLiteral("powerLevel"))) && level->isVisible());
        auto *input = level->findChild<QLineEdit *>(QStringLiteral("input"));
        input->setFocus();
        // 5 lies in the gap between the two allowed ranges and 13 inside the second. The field is
        // cleared in between, since typing would otherwise append and give 513.
        QTest::keyClicks(input, QStringLiteral("5"));
        QCOMPARE(level->message(), QStringLiteral("Between 0 and 4 or 11 and 16"));
        input->clear();
        QTest::keyClicks(input, QStringLiteral("13"));
        QVERIFY(level->message().isEmpty());
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("restartYes")), Qt::LeftButton);

        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("switchModeSave")), Qt::LeftButton);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = m_page->window()->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("Confirm the modification?"));
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirmOk")), Qt::LeftButton);

        // The sheet stays open while the workers run; the result message closes it.
        QVERIFY(sheet);
        FleetSnackBar *snackBar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((snackBar = m_page->window()->findChild<FleetSnackBar *>(QStringLiteral("snackBar"))), 30000);
        QCOMPARE(snackBar->findChild<QLabel *>(QStringLiteral("snackBarText"))->text(), QStringLiteral("2 successful"));
        QTRY_VERIFY(sheet.isNull());
        // The lists are compared whole, so an extra, missing or reordered command fails. Level 13
        // reaches the first miner as 13, and the V410 as workmode 0 with worklevel 3; the reboot
        // comes last on both.
        QCOMPARE(m_farm.journal(0), (QStringList{"ascset|0,workmode,2", "ascset|0,power-level-set,13", "ascset|0,reboot,1"}));
        QCOMPARE(m_farm.journal(1), (QStringList{"ascset|0,workmode,set,0", "ascset|0,worklevel,set,3", "ascset|0,reboot,1"}));
    }

private:
    FakeFarm m_farm;
    std::unique_ptr<PcHomePage> m_page;
};

QTEST_MAIN(TestSwitchModeSheet)
#include "TestSwitchModeSheet.moc"
