/*
 * Takes one monitor log run from start to stop in a single long test, because each step needs what
 * the one before it left: the selected miners, the open sheet, then the running monitor. Controls
 * are found by object name below the main window and worked by mouse and keyboard. The process
 * runs in a temporary folder, where the capture files are looked for. Since time is real, the test
 * polls for things that should happen and waits out a fixed span for those that should not.
 */
#include "ui/ShellFixture.h"
#include "ui/pc_home/FleetWindowFixture.h"

#include "core/model/MachineLogModel.h"
#include "core/service/PlaceService.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetSnackBar.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/ModalSheetTitle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kBase = QStringLiteral("127.146.0.1");

} // namespace

// The monitor log on the real window, over simulated miners and the wall clock: the sheet
// opened from the selection bar, its checks, a run started with Save, its captures in the
// files, its progress and stop button in the General panel.
class TestMonitorLogSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Has to come before the window starts: the captures are later expected below this folder.
        QVERIFY(QDir::setCurrent(m_root.path()));
        ShellFixture::prepareProcess("TestMonitorLogSheet");
        QVERIFY2(m_farm.start({.tarsio = 1, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        QVERIFY((m_window = FleetWindowFixture::launch()));

        // The index follows the farm's order, so record 0 is the Tarsio and record 1 the Antminer.
        // The types T0 and T1 come back at the end of the capture file names.
        QVERIFY(FleetWindowFixture::seedRecords(m_farm, fleetPage(), [](int i, MachineLogModel &record) {
            record.type = QStringLiteral("T%1").arg(i);
            record.machineType = i == 0 ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
        }));
    }

    void cleanupTestCase()
    {
        // The window goes first, so that it starts no more work, then the workers end, and then
        // the miners they talk to stop.
        m_window.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        m_farm.stop();
        // Steps out of the temporary folder before it is deleted, as some systems refuse to remove
        // a current directory.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }

    void sheetStartsARunThatTheGeneralPanelStops();

private:
    template<typename T>
    T *find(const QString &name) const
    {
        // Searches at any depth and gives null when there is no match, which lets the callers poll
        // with it.
        return m_window->findChild<T *>(name);
    }

    PcHomePage *fleetPage() const { return m_window->findChild<PcHomePage *>(); }

    void selectAllMiners()
    {
        // Rows can be ticked once the grid has loaded them. A failed check leaves this helper
        // alone, not the test that called it.
        QTRY_COMPARE(fleetPage()->grid()->sortModel()->rowCount(), m_farm.size());
        FleetWindowFixture::tickRows(fleetPage(), m_farm.size());
        QCOMPARE(fleetPage()->controller()->multipleMap().size(), qsizetype(m_farm.size()));
    }

    ModalSheet *openSheet()
    {
        QPushButton *button = nullptr;
        // QTRY_VERIFY contains a plain return, which doesn't compile in a function that returns a
        // pointer, so it runs inside a void lambda. A failure there ends just the lambda, hence
        // the null check after it.
        [&] { QTRY_VERIFY((button = find<QPushButton>(QStringLiteral("action_12"))) && button->isVisible()); }();
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        // Looked up without a wait, so the sheet must open within the click. Another sheet on top
        // gives null.
        return sheet && sheet->findChild<QWidget *>(QStringLiteral("monitor_log_sheet_page")) ? sheet : nullptr;
    }

    static void type(ModalSheet *sheet, const QString &text)
    {
        auto *input = sheet->findChild<SettingTextField *>(QStringLiteral("frequency"))->findChild<QLineEdit *>(QStringLiteral("input"));
        input->setFocus();
        // With everything selected, the first key replaces the old text. Empty text would send no
        // key at all, so Backspace deletes the selection instead.
        input->selectAll();
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        else
            QTest::keyClicks(input, text);
    }

    static QString message(ModalSheet *sheet)
    {
        const auto *label = sheet->findChild<SettingTextField *>(QStringLiteral("frequency"))->findChild<QLabel *>(QStringLiteral("message"));
        // A hidden label counts as no message, whatever text it still holds.
        return label->isVisible() ? label->text() : QString();
    }

    QTemporaryDir m_root;
    FakeFarm m_farm;
    std::unique_ptr<MainWindow> m_window;
};

void TestMonitorLogSheet::sheetStartsARunThatTheGeneralPanelStops()
{
    selectAllMiners();
    ModalSheet *sheet = openSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("monitorCycleLabel"))->text(), QStringLiteral("Execution Number(s)"));
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("frequencyLabel"))->text(), QStringLiteral("Execution Frequency (Second)"));
    auto *cycles = sheet->findChild<QComboBox *>(QStringLiteral("monitorCycle"));
    QStringList counts;
    for (int i = 0; i < cycles->count(); ++i)
        counts.append(cycles->itemText(i));
    // The order matters too, as the run below picks its 200 captures by index 1.
    QCOMPARE(counts, (QStringList{"50", "200", "500", "1000", "2000", "5000", "9000"}));
    QCOMPARE(cycles->currentText(), QStringLiteral("50"));
    auto *save = sheet->findChild<QPushButton *>(QStringLiteral("monitorLogSave"));
    QCOMPARE(save->text(), QStringLiteral("Save"));

    // Checked while typed; a Save with an invalid interval only shows the message.
    type(sheet, QStringLiteral("abc"));
    QTRY_COMPARE(message(sheet), QStringLiteral("Please enter number"));
    type(sheet, QStringLiteral("3601"));
    // 3601 is the first whole number above the range.
    QTRY_COMPARE(message(sheet), QStringLiteral("Please enter a number between 1 and 3600"));
    type(sheet, QStringLiteral("1.5"));
    // 1.5 lies within the range, so it is refused for its fraction alone.
    QTRY_COMPARE(message(sheet), QStringLiteral("Please enter a whole number of seconds"));
    type(sheet, QString());
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(message(sheet), QStringLiteral("This field is required"));
    // The sheet still stands, so the refused Save didn't close it.
    QCOMPARE(ModalSheet::top(m_window.get()), sheet);

    // 200 captures, one a second.
    cycles->setCurrentIndex(1);
    // setCurrentIndex() doesn't emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit cycles->activated(1);
    type(sheet, QStringLiteral("1"));
    // The message from the empty field has to clear before Save is pressed again.
    QTRY_VERIFY(message(sheet).isEmpty());
    QTest::mouseClick(save, Qt::LeftButton);
    FleetSnackBar *snackBar = nullptr;
    QTRY_VERIFY((snackBar = find<FleetSnackBar>(QStringLiteral("snackBar"))));
    QCOMPARE(snackBar->findChild<QLabel *>(QStringLiteral("snackBarText"))->text(), QStringLiteral("Log monitoring has been enabled"));
    QTRY_VERIFY(!ModalSheet::top(m_window.get()));
    MonitorLogAction *action = fleetPage()->controller()->monitorLogAction();
    QVERIFY(action->isMonitoring());
    QCOMPARE(action->monitorLogModel()->monitoringCycle, qint64(200));

    // The captures land in today's folder, one file per miner.
    const QString folder = m_root.filePath(QStringLiteral("Documents/machine_logs/")
                                           + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The name is made of the address, the dna and the type, so miner 1 ends in _dna-1_T1.
    const QString antminer = folder + QStringLiteral("/TarsioMinerLog_%1_dna-1_T1.txt").arg(m_farm.address(1));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(antminer), 10000);
    // A count of 2 shows that the run repeats and didn't end with its first capture.
    QTRY_VERIFY_WITH_TIMEOUT(action->monitorCounter() >= 2, 10000);
    QVERIFY(QFile::exists(folder + QStringLiteral("/TarsioMinerLog_%1_dna-0_T0.txt").arg(m_farm.address(0))));
    // The Antminer is asked in its own family's JSON form from the first request on.
    QCOMPARE(m_farm.journal(1).first(), QStringLiteral(R"({"command":"stats","new_api":true})"));

    // A second Save while it runs is refused.
    sheet = openSheet();
    QVERIFY(sheet);
    // A new sheet starts from the default of 50, not from the 200 of the run under way.
    QCOMPARE(sheet->findChild<QComboBox *>(QStringLiteral("monitorCycle"))->currentText(), QStringLiteral("50"));
    type(sheet, QStringLiteral("5"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("monitorLogSave")), Qt::LeftButton);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = find<QMessageBox>(QStringLiteral("fleetAlert"))) && box->isVisible());
    QCOMPARE(box->informativeText(), QStringLiteral("There are active log monitoring!"));
    box->accept();
    // The refusal leaves the sheet open, so it is closed by its button before the rail is used.
    QCOMPARE(ModalSheet::top(m_window.get()), sheet);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")), Qt::LeftButton);
    QTRY_VERIFY(!ModalSheet::top(m_window.get()));

    // The General panel shows the progress on its stop button; the stop ends the run.
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("railDestination1")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<PcSettingPage *>(m_window->findChild<PcNavigatorPage *>()->currentPage()));
    QPushButton *stop = nullptr;
    QTRY_VERIFY((stop = find<QPushButton>(QStringLiteral("stopMonitorLog"))) && stop->isVisible());
    QTRY_VERIFY(stop->findChild<QLabel *>() && stop->findChildren<QLabel *>().first()->text().endsWith(u'%'));
    QTest::mouseClick(stop, Qt::LeftButton);
    // Checked without a wait: the run must be over when the click returns.
    QVERIFY(!action->isMonitoring());
    // Stopping puts the counter back to 1, though it had reached at least 2.
    QCOMPARE(action->monitorCounter(), 1);
    QTRY_VERIFY(!find<QPushButton>(QStringLiteral("stopMonitorLog")));
    // A capture under way completes; none starts after it.
    QTest::qWait(500);
    // Counted after half a second, so that a capture caught by the stop is included.
    const qsizetype asked = m_farm.journal(1).size();
    // Longer than the one-second interval, so a run that was still alive would add a request in
    // this time.
    QTest::qWait(1500);
    QCOMPARE(m_farm.journal(1).size(), asked);
}

// The class is declared in a .cpp file, so its moc output is included here, after the class.
QTEST_MAIN(TestMonitorLogSheet)
#include "TestMonitorLogSheet.moc"
