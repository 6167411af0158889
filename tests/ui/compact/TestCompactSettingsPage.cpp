/*
 * Walks the compact settings pages in a real window against fake miners on loopback addresses,
 * pressing rows and buttons as an operator would, then checks what reached the database, the
 * stored preferences and the view models. The slots are one sequence, run in declaration order:
 * the first adds the farm and range that later scans use, and the page-count and notice checks
 * build on its records. Services, database and fake farm live from initTestCase to
 * cleanupTestCase, while the window is destroyed after every slot. A slot that alters miner
 * behaviour, theme or usage mode puts it back before it ends, since the next one shares it.
 */
#include "ui/ShellFixture.h"

#include "compact/HomeViewModel.h"
#include "compact/MainViewModel.h"
#include "compact/SettingViewModel.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/JsonMembers.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcNavigatorController.h"
#include "miner/worker/FanOut.h"
#include "settings/PcSettingController.h"
#include "support/FakeFarm.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Navigator.h"
#include "compact/MachineLogDataSource.h"
#include "ui/compact/BottomNavigator.h"
#include "ui/compact/HomePage.h"
#include "ui/compact/MiningPlaceConfigPage.h"
#include "ui/compact/ScanNetworkConfigPage.h"
#include "ui/compact/SettingPage.h"
#include "ui/compact/TableListWidget.h"
#include "ui/compact/TestPage.h"
#include "ui/compact/TextInputDialog.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

const QString kConnection = QStringLiteral("compact-settings-page");

// Dereferences the service unchecked, so it is for use only after initTestCase has put
// PlaceService in the registry.
PlaceService &places()
{
    return *PlaceService::to();
}

// Looked up afresh at each call and dereferenced unchecked by the callers, which open the settings
// tab first.
SettingViewModel *settings()
{
    return ServiceRegistry::instance().find<SettingViewModel>();
}

// A failed query gives -1, which no expected count equals, so it cannot pass for a farm with 0
// records.
qint64 recordCount(const QString &placeId)
{
    return DbService::to()->machineDao().selectCount(placeId).valueOr(-1);
}

// Reads the names back from the persisted text, not from PlaceService, so a check on them shows
// what was really saved. A missing or undecodable document gives an empty list, and a farm without
// a name adds an empty string.
QStringList storedFarmNames()
{
    const QString text = HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString());
    QStringList names;
    Result<AppSettingModel> document = AppSettingModel::decode(JsonMembers::parse(text));
    if (document) {
        for (const Place &place : document.value().placeList.value_or(QList<Place>()))
            names.append(place.placeName.value_or(QString()));
    }
    return names;
}

// The text-input dialog is a top-level widget, so it is sought among the application's windows.
// Visibility counts because a closed dialog can exist until its deferred deletion; null means none
// is open.
TextInputDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<TextInputDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The notices of unreadable replies on screen.
int noticesShown(const QWidget &window)
{
    // Matching the start of the text leaves other alerts out of the count, and the visibility
    // check leaves out boxes that are closed but not yet deleted.
    int shown = 0;
    for (const QMessageBox *box : window.findChildren<QMessageBox *>()) {
        if (box->isVisible() && box->informativeText().startsWith(QStringLiteral("Miners that answered but could not be read")))
            ++shown;
    }
    return shown;
}

// Rows of one list share an object name and differ in a dynamic property, compared here as text.
// The result is null while no such row is visible, which lets callers poll it until the list is
// rebuilt.
QWidget *rowOf(QWidget *page, const QString &rowName, const char *property, const QString &value)
{
    for (QWidget *row : page->findChildren<QWidget *>(rowName)) {
        if (row->isVisible() && row->property(property).toString() == value)
            return row;
    }
    return nullptr;
}

} // namespace

// The compact settings in a 500 by 800 window, as an operator walks them.
class TestCompactSettingsPage : public QObject
{
    Q_OBJECT

private:
    // Four miners on consecutive addresses: indexes 0 to 2 are the tarsio ones and index 3 is the
    // Antminer, at 127.151.0.4.
    FakeFarm m_farm;
    // Removes itself with the database file when the test object is destroyed, which comes after
    // cleanupTestCase has closed the connection.
    QTemporaryDir m_folder;
    // Empty between slots, because cleanup() resets it; each slot opens the window in the width it
    // needs.
    std::unique_ptr<MainWindow> m_window;

    Navigator *navigator() const { return m_window->root()->navigator(); }

    // Types into the open text-input dialog and presses its OK.
    static void answerDialog(const QString &text)
    {
        // A failing check in a helper returns from the helper alone. The failure is recorded, but
        // the calling slot carries on with its next statement.
        QTRY_VERIFY(openDialog());
        TextInputDialog *dialog = openDialog();
        dialog->field()->setText(text);
        // Does not wait for the dialog to close: a refused text leaves it open, and
        // addFarmAndRangeThenScan() inspects that very dialog afterwards.
        dialog->findChild<QPushButton *>(QStringLiteral("textInputOk"))->click();
    }

    void openSettingsTab()
    {
        // An open window is kept, so a slot that has widened and narrowed its window can call this
        // again to return to the settings tab. The window must be narrow by then, or there is no
        // bottom navigator to find.
        if (!m_window)
            m_window = ShellFixture::openWindow(500, 800);
        QVERIFY(m_window);
        auto *shell = m_window->findChild<BottomNavigator *>();
        QVERIFY(shell);
        shell->findChild<QToolButton *>(QStringLiteral("navSetting"))->click();
        QTRY_VERIFY(m_window->findChild<SettingPage *>());
    }

    // On the settings tab: adds a farm through the farm page, makes it current and goes back;
    // its identifier, or none.
    QString addCurrentFarm(const QString &name)
    {
        // QVERIFY and the QTRY macros expand to a bare return, which a function with a result
        // cannot use. Waits go through qWaitFor instead, and a timeout gives an empty identifier
        // that the caller must check.
        auto *page = m_window->findChild<SettingPage *>();
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("currentPlaceRow")), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return qobject_cast<MiningPlaceConfigPage *>(navigator()->topPage()); }))
            return {};
        QWidget *farms = navigator()->topPage();
        farms->findChild<QToolButton *>(QStringLiteral("addAction"))->click();
        answerDialog(name);
        // A new farm is appended, so the last entry is the one to wait for; comparing its name
        // tells it from a farm that was last before.
        if (!QTest::qWaitFor([&] { return !places().placeList().isEmpty() && places().placeList().constLast().placeName == name; }))
            return {};
        const QString farmId = *places().placeList().constLast().id;
        // The service knows the farm before its row is sure to be on the page. Pressing without
        // this wait could hand mouseClick a null widget.
        if (!QTest::qWaitFor([&] { return rowOf(farms, QStringLiteral("placeRow"), "placeId", farmId); }))
            return {};
        QTest::mouseClick(rowOf(farms, QStringLiteral("placeRow"), "placeId", farmId), Qt::LeftButton);
        farms->findChild<QToolButton *>(QStringLiteral("backAction"))->click();
        // Depth 1 means only the root page is left. The second condition confirms that pressing
        // the row, not just adding the farm, made it current.
        if (!QTest::qWaitFor([this] { return navigator()->depth() == 1; }) || places().currentPlaceId() != farmId)
            return {};
        return farmId;
    }

    // On the settings tab: adds a range to the current farm through the IP-range page.
    void addRange(const QString &range)
    {
        auto *page = m_window->findChild<SettingPage *>();
        // The row for ranges must have become visible before it is pressed, as the page shows it
        // in response to the current farm.
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("segmentRow"))->isVisible());
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("segmentRow")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ScanNetworkConfigPage *>(navigator()->topPage()));
        QWidget *segments = navigator()->topPage();
        segments->findChild<QToolButton *>(QStringLiteral("addAction"))->click();
        answerDialog(range);
        // On this page "segmentRow" names the row of one range, told apart by its "segment"
        // property; on the settings page the same name is the row that leads here.
        QTRY_VERIFY(rowOf(segments, QStringLiteral("segmentRow"), "segment", range));
        // findChild also finds hidden dialogs, so this waits until the progress dialog is deleted,
        // not merely closed.
        QTRY_VERIFY(!m_window->findChild<QDialog *>(QStringLiteral("loadingRingDialog")));
        segments->findChild<QToolButton *>(QStringLiteral("backAction"))->click();
        QTRY_COMPARE(navigator()->depth(), 1);
    }

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestCompactSettingsPage");
        // The slots compare labels and messages with literal English texts, so the language may
        // not depend on the machine.
        Translator::instance().setLanguage(QStringLiteral("en"));
        // Farms kept from an earlier run would upset the list checks, so the stored settings go
        // before PlaceService is set up.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::settingKey));
        // In a folder of the test's own, never the one it is started from.
        QVERIFY(m_folder.isValid());
        const QString file = m_folder.filePath(QStringLiteral("compact-settings-page.db"));
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        connection.setDatabaseName(file);
        QVERIFY(connection.open());
        // The order is fixed: DbService needs the open connection, and PlaceService::init takes
        // its ipDao().
        DbService *db = ServiceRegistry::instance().put(std::make_unique<DbService>(connection));
        ServiceRegistry::instance().put(PlaceService::init(db->ipDao()));
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 1, .base = QStringLiteral("127.151.0.1")}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // Teardown runs from user to used: first the window with its pages, then the scan workers,
        // given up to 10 seconds to end, then the services, and last the connection that DbService
        // was built on.
        m_window.reset();
        QVERIFY(FanOut::endAllWorkers(10000));
        ServiceRegistry::instance().clear();
        QSqlDatabase::database(kConnection).close();
    }

    void cleanup()
    {
        // MainViewModel outlives the window and would hand its selected tab to the next one. Going
        // back to home lets slots that look for the home page find it at once. It may not be
        // registered yet, hence the check.
        m_window.reset();
        if (auto *main = ServiceRegistry::instance().find<MainViewModel>())
            main->onBottomNavTap(MainViewModel::homeIndex);
    }

    // Adds a farm and a range on the compact pages and scans; the desktop console then lists
    // the farm and its own next save keeps it.
    void addFarmAndRangeThenScan()
    {
        // Must stay the first slot: the farm it makes current and the range it adds are what the
        // following scans work on. It takes the steps of addCurrentFarm() and addRange() by itself
        // in order to assert between them.
        openSettingsTab();
        auto *page = m_window->findChild<SettingPage *>();
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("currentPlaceRow")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<MiningPlaceConfigPage *>(navigator()->topPage()));
        QWidget *farms = navigator()->topPage();
        farms->findChild<QToolButton *>(QStringLiteral("addAction"))->click();
        answerDialog(QStringLiteral("Loopback farm"));
        QTRY_VERIFY(!places().placeList().isEmpty() && places().placeList().constLast().placeName == QStringLiteral("Loopback farm"));
        const QString farmId = *places().placeList().constLast().id;
        QTRY_VERIFY(rowOf(farms, QStringLiteral("placeRow"), "placeId", farmId));
        QTest::mouseClick(rowOf(farms, QStringLiteral("placeRow"), "placeId", farmId), Qt::LeftButton);
        // Compared without waiting: pressing a row has to make the farm current before the event
        // returns.
        QCOMPARE(places().currentPlaceId(), farmId);
        farms->findChild<QToolButton *>(QStringLiteral("backAction"))->click();
        QTRY_COMPARE(navigator()->depth(), 1);

        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("segmentRow"))->isVisible());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("currentPlaceRowLabel"))->text(),
                 QStringLiteral("Current place : Loopback farm"));
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("segmentRow")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ScanNetworkConfigPage *>(navigator()->topPage()));
        QWidget *segments = navigator()->topPage();
        // A reversed range keeps the dialog open with the desktop console's message.
        segments->findChild<QToolButton *>(QStringLiteral("addAction"))->click();
        // Starts at 9 and ends at 1, so the range holds no address and must be refused.
        answerDialog(QStringLiteral("127.151.0.9-1"));
        TextInputDialog *refused = openDialog();
        QVERIFY(refused);
        QCOMPARE(refused->findChild<QLabel *>(QStringLiteral("textInputMessage"))->text(),
                 QStringLiteral("IP segment format is incorrect, please check"));
        refused->findChild<QPushButton *>(QStringLiteral("textInputCancel"))->click();
        // The refused dialog has to be gone first, or the next answerDialog() could type into it
        // instead of the new one.
        QTRY_VERIFY(!openDialog());

        segments->findChild<QToolButton *>(QStringLiteral("addAction"))->click();
        answerDialog(QStringLiteral("127.151.0.1-4"));
        QTRY_VERIFY(rowOf(segments, QStringLiteral("segmentRow"), "segment", QStringLiteral("127.151.0.1-4")));
        // No progress dialog is left behind.
        QTRY_VERIFY(!m_window->findChild<QDialog *>(QStringLiteral("loadingRingDialog")));
        segments->findChild<QToolButton *>(QStringLiteral("backAction"))->click();
        QTRY_COMPARE(navigator()->depth(), 1);

        auto *scan = page->findChild<QPushButton *>(QStringLiteral("scanButton"));
        QVERIFY(scan->isVisible());
        scan->click();
        // The records can be complete before the scan has finished its own work, so the button and
        // the home list are awaited separately below.
        QTRY_COMPARE_WITH_TIMEOUT(recordCount(farmId), qint64(m_farm.size()), 20000);
        QTRY_VERIFY(scan->isEnabled());
        QVERIFY(!page->findChild<QProgressBar *>(QStringLiteral("scanProgress"))->isVisible());
        QTRY_COMPARE(ServiceRegistry::instance().find<HomeViewModel>()->machineList().size(), m_farm.size());

        // Wide: the desktop console lists the farm, and its next save keeps it.
        m_window->resize(1200, 800);
        // The change of layout replaces the compact pages, so "page" and "scan" may not be used
        // from here on.
        QTRY_VERIFY(m_window->findChild<PcNavigatorPage *>());
        ServiceRegistry::instance().find<PcNavigatorController>()->handleScreenChanged(PcNavigatorPage::settingsPageIndex);
        auto *desktop = ServiceRegistry::instance().find<PcSettingController>();
        QVERIFY(desktop);
        bool listed = false;
        for (const Place &place : desktop->placeList())
            listed = listed || place.id == farmId;
        QVERIFY(listed);
        // A save writes the list the desktop side holds. Had it missed the farm added on the
        // compact page, this save would drop that farm from the stored text, which is why both
        // names are looked for there.
        QVERIFY(places().doAddPlace(Place{QStringLiteral("desktop"), QStringLiteral("Desktop farm"), std::nullopt}));
        QVERIFY(storedFarmNames().contains(QStringLiteral("Loopback farm")));
        QVERIFY(storedFarmNames().contains(QStringLiteral("Desktop farm")));
    }

    // The window widens while a compact scan runs: the scan ends, its records are stored and
    // the next compact settings page can scan again.
    void wideningDuringAScanEndsCleanly()
    {
        // A delay of 300 ms per reply keeps the scan running long enough for the window to widen
        // in the middle of it.
        FakeMinerBehaviour slow;
        slow.delayMs = 300;
        m_farm.setBehaviourAll(slow);
        openSettingsTab();
        auto *page = m_window->findChild<SettingPage *>();
        const QString farmId = places().currentPlaceId();
        // The range comes from addFarmAndRangeThenScan(); without it there would be nothing to
        // scan.
        QVERIFY(!settings()->getCurrentEnableSegment().isEmpty());
        page->findChild<QPushButton *>(QStringLiteral("scanButton"))->click();
        QVERIFY(settings()->isScanning());

        m_window->resize(1200, 800);
        // The page that started the scan is deleted here, so its end has to be handled by the view
        // model, which outlives it.
        QTRY_VERIFY(!m_window->findChild<SettingPage *>());
        QTRY_VERIFY_WITH_TIMEOUT(!settings()->isScanning(), 20000);
        // The first slot already stored these four miners, so a second scan of them must leave 4
        // records, not 8.
        QCOMPARE(recordCount(farmId), qint64(m_farm.size()));

        m_window->resize(500, 800);
        QTRY_VERIFY(m_window->findChild<SettingPage *>());
        // A new page object: the earlier pointer went dangling when the window widened.
        page = m_window->findChild<SettingPage *>();
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("scanButton"))->isEnabled());
        QVERIFY(!page->findChild<QProgressBar *>(QStringLiteral("scanProgress"))->isVisible());
        m_farm.setBehaviourAll(FakeMinerBehaviour());
    }

    // An Antminer that answers in the classic shape is not stored, and the operator is told:
    // the scan ended while the window was wide, so the next compact settings page tells it,
    // once.
    void unreadableRepliesAreToldWhenThePageIsBack()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 300;
        m_farm.setBehaviourAll(slow);
        // Index 3 is the Antminer. The copy differs from the saved state in classicApi alone, and
        // the saved state is put back later.
        const FakeMinerState readable = m_farm.state(3);
        FakeMinerState classic = readable;
        classic.classicApi = true;
        m_farm.setState(3, classic);
        openSettingsTab();
        auto *page = m_window->findChild<SettingPage *>();
        const QString farmId = places().currentPlaceId();
        page->findChild<QPushButton *>(QStringLiteral("scanButton"))->click();
        QVERIFY(settings()->isScanning());
        m_window->resize(1200, 800);
        QTRY_VERIFY(!m_window->findChild<SettingPage *>());
        QTRY_VERIFY_WITH_TIMEOUT(!settings()->isScanning(), 20000);
        // Put back before the comparisons below, because a failing one leaves the slot at once and
        // would pass the altered miner on to later slots.
        m_farm.setState(3, readable);
        m_farm.setBehaviourAll(FakeMinerBehaviour());
        // Four miners less the unreadable one makes 3, although earlier scans had stored 4: the
        // record of a miner that cannot be read does not stay behind.
        QCOMPARE(recordCount(farmId), qint64(m_farm.size() - 1));

        m_window->resize(500, 800);
        openSettingsTab();
        QMessageBox *box = nullptr;
        // The assignment sits inside the awaited expression, so every poll looks again and "box"
        // ends up pointing at the visible dialog.
        QTRY_VERIFY((box = m_window->findChild<QMessageBox *>(QStringLiteral("alertDialog"))) && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Warning"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Miners that answered but could not be read: 1 (127.151.0.4).\n"
                                "Antminer: its firmware does not answer the statistics command in the form this program reads.\n"
                                "The reason for each miner is in the program log (app.log)."));
        // The notice and its OK stand within the 500 px window.
        QPushButton *ok = box->findChild<QPushButton *>(QStringLiteral("alertOk"));
        QVERIFY2(box->frameGeometry().width() <= m_window->width(), qPrintable(QString::number(box->frameGeometry().width())));
        // The box is a window of its own, so the button's rectangle is mapped to screen
        // coordinates before it is compared with the main window's geometry.
        QVERIFY(m_window->geometry().contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        ok->click();
        QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("alertDialog")));
        // Taking a notice uses it up. An empty one here shows that nothing is left for another
        // settings page to repeat.
        QVERIFY(settings()->compactScan().takeNotice().isEmpty());
    }

    // Three scans with replies they could not read, and nobody presses OK: one notice stands,
    // in either layout.
    void oneNoticeOfUnreadableRepliesStands_data()
    {
        // Qt Test runs the slot once per row with cleanup() in between, so each layout gets its
        // own window.
        QTest::addColumn<bool>("compact");
        QTest::newRow("compact") << true;
        QTest::newRow("desktop") << false;
    }

    void oneNoticeOfUnreadableRepliesStands()
    {
        QFETCH(bool, compact);
        const FakeMinerState readable = m_farm.state(3);
        FakeMinerState classic = readable;
        classic.classicApi = true;
        m_farm.setState(3, classic);
        if (compact)
            openSettingsTab();
        else
            QVERIFY((m_window = ShellFixture::openWindow(1200, 800)));
        for (int scan = 1; scan <= 3; ++scan) {
            if (compact) {
                // Started is returned only if no earlier scan is in the way, hence the wait for
                // the end of the scan in every pass.
                QCOMPARE(settings()->doScan(*ServiceRegistry::instance().find<HomeViewModel>()), CompactScan::Outcome::Started);
                QTRY_VERIFY_WITH_TIMEOUT(!settings()->isScanning(), 20000);
            } else {
                auto *fleet = ServiceRegistry::instance().find<PcHomeController>();
                QVERIFY(fleet);
                fleet->reScan();
                QVERIFY(fleet->isScanning());
                QTRY_VERIFY_WITH_TIMEOUT(!fleet->isScanning(), 20000);
            }
            QTRY_VERIFY(noticesShown(*m_window) > 0);
        }
        m_farm.setState(3, readable);
        // Checked after all three scans: a box per scan would count 3, while one that is kept or
        // replaced counts 1.
        QCOMPARE(noticesShown(*m_window), 1);
        // Nobody has pressed OK, so the notice is still up and is closed before cleanup() destroys
        // the window under it.
        ShellFixture::closeAlerts(m_window.get());
    }

    // The test page opens only from the home page's debug button, which is never shown, and
    // asks before it deletes anything.
    void testPageBehindTheHiddenDebugButton()
    {
        m_window = ShellFixture::openWindow(500, 800);
        QVERIFY(m_window);
        auto *debug = m_window->findChild<QToolButton *>(QStringLiteral("debugAction"));
        QVERIFY(debug);
        QVERIFY(!debug->isVisible());
        // click() works on a hidden button as long as it is enabled, whereas a mouse event would
        // need it on screen.
        debug->click();
        QTRY_VERIFY(qobject_cast<TestPage *>(navigator()->topPage()));
        QWidget *page = navigator()->topPage();
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("testPageTitle"))->text().startsWith(QStringLiteral("Test Page - ")));

        // Counts without naming a farm and relies on records from the earlier scans. With an empty
        // table, the later comparison could not tell a cancelled deletion from a completed one.
        const qint64 before = DbService::to()->machineDao().selectCount().valueOr(-1);
        QVERIFY(before > 0);
        QPushButton *clean = nullptr;
        // Found by its label, "clear test data", which is Chinese even with the language set to
        // English.
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral(u"清空测试数据"))
                clean = button;
        }
        QVERIFY(clean);
        clean->click();
        QTRY_VERIFY(m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog")));
        m_window->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))
            ->findChild<QPushButton *>(QStringLiteral("confirmCancel"))
            ->click();
        QCOMPARE(DbService::to()->machineDao().selectCount().valueOr(-1), before);

        // A seeded theme lasts for the run only; "Reset Theme" brings back the program's own.
        const auto press = [page](const QString &label) {
            // A label that matches no button presses nothing and reports nothing, so each press is
            // followed by a check of its effect.
            for (QPushButton *button : page->findChildren<QPushButton *>()) {
                if (button->text() == label)
                    button->click();
            }
        };
        ThemeSwitcher *themes = ServiceRegistry::instance().find<ThemeSwitcher>();
        const QColor ownPrimary = themes->theme().scheme.primary;
        press(QStringLiteral("Green"));
        QVERIFY(themes->theme().scheme.primary != ownPrimary);
        // The preference may be absent or hold another mode; only a stored "green" would mean that
        // the seeded theme outlives the run.
        QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::themeModeKey)
                     || *HiCache::getInstance().get<QString>(PrefKeys::themeModeKey) != QStringLiteral("green"));
        press(QStringLiteral("Reset Theme"));
        QCOMPARE(themes->mode(), ConfigService::ThemeMode::System);
        QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::themeModeKey), QStringLiteral("system"));
        // System mode follows the platform, so the expected colour is picked by isDark() and the
        // check holds on a dark or a light desktop.
        QCOMPARE(themes->theme().scheme.primary,
                 (themes->isDark() ? AppTheme::darkTheme() : AppTheme::lightTheme()).scheme.primary);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("testPageTitle"))->text(), QStringLiteral("Test Page - System"));
    }

    // Online mode hides the rows of the offline scan; offline shows them again.
    void usageModeHidesTheScanRows()
    {
        openSettingsTab();
        auto *page = m_window->findChild<SettingPage *>();
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("usageRow1")), Qt::LeftButton);
        QTRY_VERIFY(!page->findChild<QWidget *>(QStringLiteral("currentPlaceRow"))->isVisible());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("scanButton"))->isVisible());
        QCOMPARE(places().settingModel().usageModel, 1);
        // Goes back through the radio button, where the way out used the row, so both controls are
        // covered. It also leaves offline mode set for the next slot, which needs the scan button.
        page->findChild<QAbstractButton *>(QStringLiteral("usageRadio0"))->click();
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("currentPlaceRow"))->isVisible());
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("scanButton"))->isVisible());
    }

    // A scan while the home page shows the table: every batch's reload reaches the table, so
    // once the scan has ended it lists the first page, and loading on lists every stored
    // record of the farm, each once. It comes last: it leaves a farm of its own current.
    void scanWithTheTableShownListsEveryStoredRecord()
    {
        // A second farm of 25 + 24 = 49 miners on 127.151.1.x, apart from m_farm on 127.151.0.x,
        // so that the records fill more than two pages.
        FakeFarm farm;
        QVERIFY2(farm.start({.tarsio = 25, .antminer = 24, .base = QStringLiteral("127.151.1.1")}), qPrintable(farm.error()));
        // Short enough for the first page to scroll.
        m_window = ShellFixture::openWindow(500, 600);
        QVERIFY(m_window);
        auto *home = m_window->findChild<HomePage *>();
        QVERIFY(home);
        home->findChild<QAbstractButton *>(QStringLiteral("viewToggle"))->click();
        QVERIFY(ServiceRegistry::instance().find<HomeViewModel>()->isTableView());

        openSettingsTab();
        const QString farmId = addCurrentFarm(QStringLiteral("Table farm"));
        QVERIFY(!farmId.isEmpty());
        addRange(QStringLiteral("127.151.1.1-49"));
        auto *scan = m_window->findChild<SettingPage *>()->findChild<QPushButton *>(QStringLiteral("scanButton"));
        scan->click();
        QTRY_VERIFY_WITH_TIMEOUT(!settings()->isScanning(), 20000);
        QTRY_COMPARE(recordCount(farmId), qint64(farm.size()));

        // The home page was kept while the settings tab was in front, so the pointer taken before
        // the scan is still good.
        m_window->findChild<BottomNavigator *>()->findChild<QToolButton *>(QStringLiteral("navHome"))->click();
        QTRY_VERIFY(home->table() && home->table()->isVisible());
        TableListWidget *table = home->table();
        // Lists the identifiers in row order, with -1 for a record that has none.
        const auto shownIds = [table] {
            QList<qint64> ids;
            for (int row = 0; row < table->dataSource()->rowCount(); ++row)
                ids.append(table->dataSource()->record(row)->id.value_or(-1));
            return ids;
        };
        QTRY_COMPARE(table->dataSource()->rowCount(), HomeViewModel::pageSize);
        QScrollBar *bar = table->mainView()->verticalScrollBar();
        // Reaching the bottom loads one more page: 20 rows become 40, then the remaining 9 make
        // 49. The bar needs a range first, since setting it to a maximum of 0 would not move it
        // and nothing would load.
        for (int expected : {40, 49}) {
            QTRY_VERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            QTRY_COMPARE(table->dataSource()->rowCount(), expected);
        }
        QList<qint64> stored;
        // 100 is above the 49 records, so one query returns them all. Comparing the lists in order
        // catches a missing row, a repeated one and a different sorting.
        for (const MachineLogModel &record : DbService::to()->machineDao().getMachineLogList(farmId, 1, 100).valueOr({}))
            stored.append(record.id.value_or(-1));
        QCOMPARE(shownIds(), stored);
        // Returns the home view model to the view it had before the slot.
        home->findChild<QAbstractButton *>(QStringLiteral("viewToggle"))->click();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestCompactSettingsPage)
#include "TestCompactSettingsPage.moc"
