#include "ui/pc_home/PcHomePage.h"
#include "fleet/PoolPreset.h"

#include "AppLog.h"
#include "fleet/FleetTestServices.h"
#include "support/FakeFarm.h"
#include "support/FirmwareReceiver.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/security/AdminAccount.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/ChangeIpAction.h"
#include "fleet/GridRow.h"
#include "fleet/ModeSwitchAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/PoolChangeAction.h"
#include "fleet/TextFieldController.h"
#include "fleet/UpgradeAction.h"
#include "miner/worker/FanOut.h"
#include "ui/app/ResponsiveLayout.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int kTarsio = 3;

qsizetype storedRecords()
{
    return FleetTestServices::db().machineDao().getMachineLogList(FleetTestServices::currentPlaceId(), 1, 100).valueOr({}).size();
}

QByteArray firmware(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 1300) % 251);
    return bytes;
}

// Whether a line of the log holds both texts.
bool logged(const QString &log, const QString &first, const QString &second)
{
    const QStringList lines = log.split(u'\n');
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString &line) { return line.contains(first) && line.contains(second); });
}

// The page shown now, alone or in the desktop shell; null in the compact layout.
PcHomePage *fleetPage(const ResponsiveLayout &window)
{
    return window.findChild<PcHomePage *>();
}

// The dialogs that stand over the window: alerts, confirmations, the file picker.
QList<QDialog *> standingDialogs(const QWidget &window)
{
    QList<QDialog *> standing;
    for (QDialog *dialog : window.findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            standing.append(dialog);
    }
    return standing;
}

// What stands over a sheet when the window narrows.
enum class Layer {
    PoolError,
    ErrorOverError,
    PoolWarning,
    AdminPrompt,
    ConfirmUpgrade,
    FilePicker,
    WorkMode,
    IpTips,
};

// The page of the sheet on top that holds a widget of that name, or null.
QWidget *topSheetPage(const QWidget &window, const QString &name)
{
    ModalSheet *sheet = ModalSheet::top(&window);
    return sheet ? sheet->page()->findChild<QWidget *>(name) : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Layer)

// The window narrows to the compact layout while a scan or a batch operation runs: the fleet
// page and its controller's registration go, the work goes on to its end, saves and logs its
// results; widened again meanwhile, the page shows that work and starts none beside it.
class TestNarrowWindowScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_farm.start({.tarsio = kTarsio, .antminer = 2, .base = QStringLiteral("127.105.0.1")}), qPrintable(m_farm.error()));
        QVERIFY(FleetTestServices::places().changeThreadDelay(0.02));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void scanSurvivesANarrowWindow()
    {
        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = scanThenNarrow(window);
        QVERIFY(controller);
        QVERIFY(!qobject_cast<PcHomePage *>(window.currentBody()));
        QVERIFY(!ServiceRegistry::instance().find<PcHomeController>());
        QVERIFY(controller->isScanning());

        QTRY_COMPARE_WITH_TIMEOUT(storedRecords(), qsizetype(m_farm.size()), 30000);
        // Its scan over, the controller taken off the screen goes.
        QTRY_VERIFY_WITH_TIMEOUT(!controller, 10000);

        // Widened again: a new controller shows what the scan saved.
        window.resize(1200, 800);
        auto *page = qobject_cast<PcHomePage *>(window.currentBody());
        QVERIFY(page);
        QTRY_COMPARE(page->controller()->dataSource()->rows().size(), qsizetype(m_farm.size()));
        QTRY_COMPARE(page->controller()->totalCount(), qint64(m_farm.size()));
    }

    // A scan that ends while the window is narrow, with an Antminer it could not read: the
    // controller stays for its page, and the page that comes back tells it once.
    void scanNoticeWaitsForThePage()
    {
        const FakeMinerState readable = m_farm.state(3);
        FakeMinerState classic = readable;
        classic.classicApi = true;
        m_farm.setState(3, classic);
        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = scanThenNarrow(window);
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(controller && !controller->isScanning(), 30000);
        m_farm.setState(3, readable);
        QCOMPARE(storedRecords(), qsizetype(m_farm.size() - 1));
        QVERIFY(controller->awaitsItsPage());

        window.resize(1200, 800);
        QCOMPARE(fleetPage(window)->controller(), controller.data());
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox *>(QStringLiteral("fleetAlert"))) && box->isVisible());
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Miners that answered but could not be read: 1 (127.105.0.4).\n"
                                "Antminer: its firmware does not answer the statistics command in the form this program reads.\n"
                                "The reason for each miner is in the program log (app.log)."));
        QVERIFY(!controller->awaitsItsPage());
        box->findChild<QAbstractButton *>(QStringLiteral("alertOk"))->click();
    }

    // An upgrade of the maker's miners, by packets: the window narrows while it runs and
    // widens again before it ends. The page comes back with the same controller and its
    // statuses, refuses a second upgrade, and every miner takes the image once and reboots.
    void upgradeOutlivesANarrowWindow()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 40;
        m_farm.setBehaviourAll(slow);
        const QByteArray bytes = firmware(30 * 1300 + 77);

        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = openWithMachines(window, kTarsio);
        QVERIFY(controller);
        UpgradeAction *upgrade = controller->upgradeAction();
        QVERIFY(loadFirmware(upgrade, bytes));
        const qsizetype packets = upgrade->upgradeCommands().size();
        upgrade->doUpgrade();
        confirm(window);
        QTRY_VERIFY(!upgrade->upgradeStatus().isEmpty());

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        QVERIFY(!ServiceRegistry::instance().find<PcHomeController>());
        QVERIFY(controller && upgrade->isUpgrading());
        QVERIFY(!ModalSheet::top(&window));

        window.resize(1200, 800);
        QVERIFY(fleetPage(window));
        QCOMPARE(fleetPage(window)->controller(), controller.data());
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = topSheetPage(window, QStringLiteral("upgrade_sheet_page"))));
        QTRY_VERIFY(sheet->findChild<QTextEdit *>(QStringLiteral("upgradeResponse"))->toPlainText().contains(m_farm.address(0)));
        QVERIFY(upgrade->isUpgrading());
        upgrade->doUpgrade();
        QMessageBox *refused = nullptr;
        QTRY_VERIFY((refused = window.findChild<QMessageBox *>(QStringLiteral("fleetAlert"))));
        QCOMPARE(refused->informativeText(), QStringLiteral(u"Processing instructions…"));
        refused->close();

        QTRY_VERIFY_WITH_TIMEOUT(!upgrade->isUpgrading(), 30000);
        const QString log = AppLog::settled();
        for (int i = 0; i < kTarsio; ++i) {
            QCOMPARE(m_farm.state(i).received.imageSize, bytes.size());
            QCOMPARE(m_farm.state(i).received.imageChecksum, FirmwareReceiver::checksum(bytes));
            QCOMPARE(m_farm.state(i).reboots, 1);
            QCOMPARE(m_farm.journal(i).count(QStringLiteral("ascset|0,upgrade,")), packets);
            QVERIFY2(logged(log, QStringLiteral(u"解析更改后的返回值"), m_farm.address(i)), qPrintable(m_farm.address(i)));
        }
        QVERIFY(!sheet->findChild<QTextEdit *>(QStringLiteral("upgradeResponse"))->toPlainText().contains(UpgradeAction::upgradingNow));
    }

    // An upgrade that ends while the window is narrow, one miner silent: the page that comes
    // back shows the sheet with every miner's status and the result message with the
    // failed-list action, once. Its sheet and an error over it, open as the window narrowed,
    // went with the page.
    void upgradeEndingWhileNarrowShowsItsResult_data()
    {
        QTest::addColumn<bool>("errorOverTheSheet");
        QTest::newRow("no sheet open") << false;
        QTest::newRow("an error over its sheet") << true;
    }

    void upgradeEndingWhileNarrowShowsItsResult()
    {
        QFETCH(bool, errorOverTheSheet);
        FakeMinerBehaviour slow;
        slow.delayMs = 60;
        m_farm.setBehaviourAll(slow);
        FakeMinerBehaviour refusing;
        refusing.answer = FakeMinerBehaviour::Answer::Refuse;
        m_farm.setBehaviour(1, refusing);

        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcNavigatorPage; });
        QPointer<PcHomeController> controller = openWithMachines(window, kTarsio);
        QVERIFY(controller);
        UpgradeAction *upgrade = controller->upgradeAction();
        if (errorOverTheSheet) {
            controller->onSegmentPressed(QStringLiteral("9"));
            QTRY_VERIFY(topSheetPage(window, QStringLiteral("upgrade_sheet_page")));
        }
        QVERIFY(loadFirmware(upgrade, firmware(8 * 1300 + 5)));
        upgrade->doUpgrade();
        confirm(window);
        QTRY_VERIFY(!upgrade->upgradeStatus().isEmpty());
        if (errorOverTheSheet) {
            // A second upgrade is refused while this one runs.
            upgrade->doUpgrade();
            QTRY_VERIFY(standingDialogs(window).size() == 1 && window.findChild<QMessageBox *>(QStringLiteral("fleetAlert")));
            QVERIFY(ModalSheet::top(&window));
        }

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        QTRY_VERIFY(standingDialogs(window).isEmpty() && !ModalSheet::top(&window));
        QTRY_VERIFY_WITH_TIMEOUT(controller && !upgrade->isUpgrading(), 30000);
        QVERIFY(controller->awaitsItsPage());

        window.resize(1200, 800);
        QCOMPARE(fleetPage(window)->controller(), controller.data());
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = topSheetPage(window, QStringLiteral("upgrade_sheet_page"))));
        const QString statuses = sheet->findChild<QTextEdit *>(QStringLiteral("upgradeResponse"))->toPlainText();
        for (int i = 0; i < kTarsio; ++i)
            QVERIFY2(statuses.contains(m_farm.address(i)), qPrintable(statuses));
        QVERIFY2(statuses.contains(QStringLiteral("No response")), qPrintable(statuses));
        showsTheFailedMiner(window, controller, m_farm.address(1));
        if (QTest::currentTestFailed())
            return;

        // Once: shown, it waits no more, and the controller goes with its page.
        if (auto *close = window.findChild<QAbstractButton *>(QStringLiteral("snackBarClose")))
            QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!window.findChild<QLabel *>(QStringLiteral("snackBarText")));
        controller->closeDialog();
        window.resize(500, 800);
        QTRY_VERIFY(!controller);
        window.resize(1200, 800);
        QTest::qWait(100);
        QVERIFY(!topSheetPage(window, QStringLiteral("upgrade_sheet_page")));
        QVERIFY(!window.findChild<QLabel *>(QStringLiteral("snackBarText")));
    }

    // A confirmation open when the window narrows goes with the page: no OK is left on screen
    // that would start nothing, and nothing reaches the miners.
    void confirmationGoesWithThePage_data()
    {
        QTest::addColumn<bool>("upgrade");
        QTest::newRow("pool change warning") << false;
        QTest::newRow("Confirm upgrade?") << true;
    }

    void confirmationGoesWithThePage()
    {
        QFETCH(bool, upgrade);
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        QVERIFY(storePoolPreset().id);
        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = openWithMachines(window, kTarsio);
        QVERIFY(controller);
        if (upgrade) {
            QVERIFY(loadFirmware(controller->upgradeAction(), firmware(2 * 1300)));
            controller->upgradeAction()->doUpgrade();
        } else {
            controller->poolChangeAction()->selectPool(FleetTestServices::places().poolList().first());
            controller->poolChangeAction()->changePool();
        }
        QPointer<QMessageBox> box;
        QTRY_VERIFY((box = window.findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        window.resize(1200, 800);
        QVERIFY(fleetPage(window));
        QTRY_VERIFY(!box);
        QVERIFY(!window.findChild<QMessageBox *>(QStringLiteral("confirmDialog")));
        QTest::qWait(300);
        for (int i = 0; i < m_farm.size(); ++i)
            QVERIFY2(m_farm.journal(i).isEmpty(), qPrintable(m_farm.journal(i).join(u'|')));
    }

    // An alert, a confirmation, the administrator prompt or the file picker open over a sheet
    // when the window narrows: the program lives, each goes with the page as a Cancel, and
    // nothing reaches the miners, then or once the window is wide again.
    void layersOverASheetGoWithThePage_data()
    {
        QTest::addColumn<QString>("sheetKey");
        QTest::addColumn<Layer>("layer");
        QTest::newRow("the pool sheet's error") << "7" << Layer::PoolError;
        QTest::newRow("an error over an error") << "7" << Layer::ErrorOverError;
        QTest::newRow("the pool change's warning") << "7" << Layer::PoolWarning;
        QTest::newRow("the administrator prompt") << "7" << Layer::AdminPrompt;
        QTest::newRow("Confirm upgrade?") << "9" << Layer::ConfirmUpgrade;
        QTest::newRow("the file picker") << "9" << Layer::FilePicker;
        QTest::newRow("the work-mode confirmation") << "5" << Layer::WorkMode;
        QTest::newRow("the IP change's Tips") << "4" << Layer::IpTips;
    }

    void layersOverASheetGoWithThePage()
    {
        QFETCH(QString, sheetKey);
        QFETCH(Layer, layer);
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        QVERIFY(storePoolPreset().id);
        if (layer == Layer::AdminPrompt) {
            QVERIFY(HiCache::getInstance().remove(PrefKeys::adminUserKey).isOk());
            QVERIFY(HiCache::getInstance().remove(PrefKeys::adminPasswordKey).isOk());
        }
        // The desktop shell, as in the program: the page lies deep in what narrowing removes.
        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcNavigatorPage; });
        QPointer<PcHomeController> controller = openWithMachines(window, kTarsio);
        QVERIFY(controller);
        controller->onSegmentPressed(sheetKey);
        QTRY_VERIFY(ModalSheet::top(&window));
        openOverTheSheet(window, controller, layer);
        if (QTest::currentTestFailed())
            return;

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        QTRY_VERIFY(standingDialogs(window).isEmpty());
        QTRY_VERIFY(!ModalSheet::top(&window));
        window.resize(1200, 800);
        QVERIFY(fleetPage(window));
        QTest::qWait(300);
        QVERIFY(standingDialogs(window).isEmpty());
        QVERIFY(!ModalSheet::top(&window));
        for (int i = 0; i < m_farm.size(); ++i)
            QVERIFY2(m_farm.journal(i).isEmpty(), qPrintable(m_farm.journal(i).join(u'|')));
    }

    // A pool change over both families: the window narrows while it runs. Kept narrow, the
    // change ends there and logs its result, which the page shows once when it comes back;
    // widened before the end, the page shows the busy sheet and then the result. Each miner
    // gets the three pools and the reboot once.
    void poolChangeOutlivesANarrowWindow_data()
    {
        QTest::addColumn<bool>("widenedMidRun");
        QTest::newRow("narrow to the end") << false;
        QTest::newRow("widened before the end") << true;
    }

    void poolChangeOutlivesANarrowWindow()
    {
        QFETCH(bool, widenedMidRun);
        FakeMinerBehaviour slow;
        slow.delayMs = 150;
        m_farm.setBehaviourAll(slow);
        const PoolModel pool = storePoolPreset();
        QVERIFY(pool.id);

        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = openWithMachines(window, m_farm.size());
        QVERIFY(controller);
        controller->poolChangeAction()->selectPool(FleetTestServices::places().poolList().first());
        controller->poolChangeAction()->changePool();
        confirm(window);
        QTRY_VERIFY(topSheetPage(window, QStringLiteral("common_command_sheet_page")));
        QTRY_VERIFY(!m_farm.journal(0).isEmpty());

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        QVERIFY(controller);
        QVERIFY(!ModalSheet::top(&window));
        if (widenedMidRun) {
            window.resize(1200, 800);
            QCOMPARE(fleetPage(window)->controller(), controller.data());
            QTRY_VERIFY(topSheetPage(window, QStringLiteral("common_command_sheet_page")));
            QLabel *result = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((result = window.findChild<QLabel *>(QStringLiteral("snackBarText"))), 30000);
            QCOMPARE(result->text(), QStringLiteral("5 successful"));
            QTRY_VERIFY(!ModalSheet::top(&window));
        } else {
            // Its work over, the controller taken off the screen waits with its result.
            QTRY_VERIFY_WITH_TIMEOUT(!controller->hasRunningWork(), 30000);
            QVERIFY(AppLog::settled().contains(QStringLiteral("5 successful")));
            QVERIFY(controller);
            window.resize(1200, 800);
            QCOMPARE(fleetPage(window)->controller(), controller.data());
            QLabel *result = nullptr;
            QTRY_VERIFY((result = window.findChild<QLabel *>(QStringLiteral("snackBarText"))));
            QCOMPARE(result->text(), QStringLiteral("5 successful"));
            QVERIFY(!ModalSheet::top(&window));
            // Once: shown, it waits no more, and the controller goes with its page.
            QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("snackBarClose")), Qt::LeftButton);
            QTRY_VERIFY(!window.findChild<QLabel *>(QStringLiteral("snackBarText")));
            window.resize(500, 800);
            QTRY_VERIFY(!controller);
            window.resize(1200, 800);
            QTest::qWait(100);
            QVERIFY(!window.findChild<QLabel *>(QStringLiteral("snackBarText")));
        }

        const QString log = AppLog::settled();
        for (int i = 0; i < m_farm.size(); ++i) {
            const QStringList journal = m_farm.journal(i);
            QCOMPARE(journal.size(), 4);
            QCOMPARE(journal.last(), i < kTarsio ? QStringLiteral("ascset|0,reboot,1") : QStringLiteral("{\"command\":\"restart\"}"));
            for (int slot = 0; slot < 3; ++slot)
                QCOMPARE(m_farm.state(i).pools.at(slot).url, slot == 0 ? *pool.pool1 : slot == 1 ? *pool.pool2 : *pool.pool3);
            QVERIFY2(logged(log, QStringLiteral(u"解析更改后的返回值"), m_farm.address(i)), qPrintable(m_farm.address(i)));
        }
    }

    // A reboot of the maker's miners, one of which refuses: it ends while the window is
    // narrow. The page that comes back shows its result once, with the failed-list action,
    // which filters the table to the failed miner.
    void resultOfANarrowWindowComesBackWithItsFailedList()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 150;
        m_farm.setBehaviourAll(slow);
        FakeMinerBehaviour refusing;
        refusing.answer = FakeMinerBehaviour::Answer::Refuse;
        m_farm.setBehaviour(1, refusing);
        QList<int> reboots;
        for (int i = 0; i < kTarsio; ++i)
            reboots.append(m_farm.state(i).reboots + (i == 1 ? 0 : 1));
        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = openWithMachines(window, kTarsio);
        QVERIFY(controller);
        controller->onSegmentPressed(QStringLiteral("3"));
        QTRY_VERIFY(topSheetPage(window, QStringLiteral("common_command_sheet_page")));

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        QTRY_VERIFY_WITH_TIMEOUT(controller && !controller->hasRunningWork(), 30000);
        QVERIFY(controller->awaitsItsPage());

        window.resize(1200, 800);
        QCOMPARE(fleetPage(window)->controller(), controller.data());
        showsTheFailedMiner(window, controller, m_farm.address(1));
        if (QTest::currentTestFailed())
            return;
        for (int i = 0; i < kTarsio; ++i)
            QCOMPARE(m_farm.state(i).reboots, reboots.at(i));
    }

    // LED listening goes on while the window is narrow: a miner lit meanwhile is found, and
    // the change-IP sheet comes back with the page, showing every order and target found.
    void ledListeningOutlivesANarrowWindow()
    {
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        QPointer<PcHomeController> controller = openWithMachines(window, kTarsio);
        QVERIFY(controller);
        ChangeIpAction *changeIp = controller->changeIpAction();
        controller->onSegmentPressed(QStringLiteral("4"));
        QTRY_VERIFY(topSheetPage(window, QStringLiteral("change_ip_sheet_page")));
        changeIp->targetIpController()->setText(QStringLiteral("127.105.9.1-3"));
        changeIp->changeIpListenStart();
        QVERIFY(changeIp->isListening());
        m_farm.setLed(2, true);
        QTRY_COMPARE_WITH_TIMEOUT(changeIp->changeIpList().first().order, std::optional<qint64>(1), 10000);

        window.resize(500, 800);
        QVERIFY(!fleetPage(window));
        QVERIFY(controller && changeIp->isListening());
        m_farm.setLed(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(changeIp->changeIpList().at(1).order, std::optional<qint64>(2), 10000);
        QTRY_VERIFY(!m_farm.state(0).ledOn);

        window.resize(1200, 800);
        QCOMPARE(fleetPage(window)->controller(), controller.data());
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = topSheetPage(window, QStringLiteral("change_ip_sheet_page"))));
        auto *grid = sheet->findChild<QTableWidget *>(QStringLiteral("changeIpGrid"));
        QVERIFY(grid);
        QTRY_COMPARE(grid->rowCount(), kTarsio);
        const auto rowText = [grid](int row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                if (const auto *label = qobject_cast<QLabel *>(grid->cellWidget(row, column)))
                    cells.append(label->text());
            return cells.join(QLatin1Char('|'));
        };
        QVERIFY2(rowText(0).contains(m_farm.address(2)) && rowText(0).contains(QStringLiteral("127.105.9.1")), qPrintable(rowText(0)));
        QVERIFY2(rowText(1).contains(m_farm.address(0)) && rowText(1).contains(QStringLiteral("127.105.9.2")), qPrintable(rowText(1)));
        QVERIFY(changeIp->isListening());
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("changeIpStop"))->isVisible());
        controller->closeDialog();
        QVERIFY(!changeIp->isListening());
    }

private:
    // Scans the farm's slow miners from the wide window, then narrows it while the scan runs;
    // the controller, null when a step failed.
    QPointer<PcHomeController> scanThenNarrow(ResponsiveLayout &window)
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 400;
        m_farm.setBehaviourAll(slow);
        FleetTestServices::clearTables();
        FleetTestServices::storeAddresses(QStringLiteral("127.105.0.1-5"), m_farm.addresses());
        window.resize(1200, 800);
        window.show();
        QPointer<PcHomeController> controller = ServiceRegistry::instance().find<PcHomeController>();
        if (!QTest::qWaitForWindowExposed(&window) || !controller)
            return nullptr;
        controller->reScan();
        if (!controller->isScanning())
            return nullptr;
        window.resize(500, 800);
        return controller;
    }

    // The fleet page on screen with one stored record per miner of the farm and the first
    // `selected` of them selected; its controller.
    PcHomeController *openWithMachines(ResponsiveLayout &window, int selected)
    {
        FleetTestServices::clearTables();
        m_farm.clearJournals();
        const QString placeId = FleetTestServices::currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < m_farm.size(); ++i) {
            MachineLogModel record = FleetTestServices::machine(placeId, m_farm.address(i), QStringLiteral("dna-%1").arg(i));
            record.machineType = i < kTarsio ? QStringLiteral("Tarsio") : QStringLiteral(u"蚂蚁矿机");
            record.cpu = QStringLiteral("H6");
            records.append(record);
        }
        if (!FleetTestServices::db().machineDao().saveBatchMachineLog(records).isOk())
            return nullptr;
        window.resize(1200, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !fleetPage(window))
            return nullptr;
        PcHomeController *controller = fleetPage(window)->controller();
        controller->refreshDataSource();
        QList<GridRow> rows;
        for (const GridRow &row : controller->dataSource()->rows()) {
            const int index = static_cast<int>(m_farm.addresses().indexOf(GridRow::bareAddress(row.text(u"ip"))));
            if (index >= 0 && index < selected)
                rows.append(row);
        }
        controller->handleTableListCheckBox(rows, {});
        return controller->multipleMap().size() == selected ? controller : nullptr;
    }

    // The result message of a run in which miner `failed` alone failed, shown once, and its
    // failed-list action, which filters the table to that miner.
    static void showsTheFailedMiner(QWidget &window, PcHomeController *controller, const QString &failed)
    {
        QLabel *result = nullptr;
        QTRY_VERIFY((result = window.findChild<QLabel *>(QStringLiteral("snackBarText"))));
        QCOMPARE(result->text(), QStringLiteral("2 successful\n1 failed"));
        QVERIFY(!controller->awaitsItsPage());
        auto *failedList = window.findChild<QAbstractButton *>(QStringLiteral("snackBarAction"));
        QVERIFY(failedList);
        QTest::mouseClick(failedList, Qt::LeftButton);
        QTRY_COMPARE(controller->dataSource()->rows().size(), qsizetype(1));
        QCOMPARE(GridRow::bareAddress(controller->dataSource()->rows().first().text(u"ip")), failed);
    }

    // The administrator account and one pool preset, the only one; the preset, without an id
    // when it could not be stored.
    static PoolModel storePoolPreset()
    {
        PlaceService &places = FleetTestServices::places();
        for (const PoolModel &stored : QList<PoolModel>(places.poolList())) {
            if (!places.delPool(stored).isOk())
                return {};
        }
        const PoolModel pool = poolPreset(QStringLiteral("main"), QStringLiteral("w1"), QStringLiteral("x"));
        if (!AdminAccountStore::save({QStringLiteral("root"), QStringLiteral("s3cret")}).isOk() || !places.addPool(pool).isOk())
            return {};
        return pool;
    }

    // Writes a firmware image of `size` bytes as fw.tfw and loads it into the upgrade.
    bool loadFirmware(UpgradeAction *upgrade, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("fw.tfw"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        upgrade->dragUploadFile(path, QStringLiteral("fw.tfw"));
        return QTest::qWaitFor([upgrade] { return !upgrade->upgradeCommands().isEmpty(); });
    }

    // Opens `layer` over the sheet that is open, and waits until it stands.
    void openOverTheSheet(QWidget &window, PcHomeController *controller, Layer layer)
    {
        PoolChangeAction *pool = controller->poolChangeAction();
        switch (layer) {
        case Layer::PoolError:
        case Layer::ErrorOverError:
            pool->changePool();
            if (layer == Layer::ErrorOverError)
                pool->changePool();
            QTRY_COMPARE(standingDialogs(window).size(), layer == Layer::PoolError ? 1 : 2);
            QCOMPARE(window.findChild<QMessageBox *>(QStringLiteral("fleetAlert"))->informativeText(),
                     QStringLiteral("Please select a mining pool"));
            return;
        case Layer::PoolWarning:
        case Layer::AdminPrompt:
            pool->selectPool(FleetTestServices::places().poolList().first());
            pool->changePool();
            if (layer == Layer::AdminPrompt) {
                confirm(window);
                QTRY_VERIFY(topSheetPage(window, QStringLiteral("admin_account_dialog")));
                return;
            }
            break;
        case Layer::ConfirmUpgrade:
            QVERIFY(loadFirmware(controller->upgradeAction(), firmware(2 * 1300)));
            controller->upgradeAction()->doUpgrade();
            break;
        case Layer::FilePicker:
            controller->upgradeAction()->uploadFile();
            QTRY_VERIFY(window.findChild<QFileDialog *>() && window.findChild<QFileDialog *>()->isVisible());
            return;
        case Layer::WorkMode:
            controller->modeSwitchAction()->saveSwitchMode();
            break;
        case Layer::IpTips:
            controller->changeIpAction()->targetIpController()->setText(QStringLiteral("127.105.9.1-3"));
            controller->changeIpAction()->changeIpSave();
            break;
        }
        QTRY_VERIFY(window.findChild<QMessageBox *>(QStringLiteral("confirmDialog"))
                    && window.findChild<QMessageBox *>(QStringLiteral("confirmDialog"))->isVisible());
    }

    // Answers the confirmation that is open with OK.
    static void confirm(QWidget &window)
    {
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        QTest::mouseClick(box->findChild<QAbstractButton *>(QStringLiteral("confirmOk")), Qt::LeftButton);
    }

    QTemporaryDir m_dir;
    FakeFarm m_farm;
};

QTEST_MAIN(TestNarrowWindowScan)
#include "TestNarrowWindowScan.moc"
