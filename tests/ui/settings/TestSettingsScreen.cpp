/*
 * Drives the settings pages with clicks and key presses, then checks both what the widgets show
 * and what the services hold. Qt Test calls init() before a test and cleanup() after it, so a test
 * starts on a fresh AppRoot with a settings page already showing. The tests reach widgets by
 * object name, through find() for the whole window, panel() for the open category and
 * ModalSheet::top() for the open sheet. Effects that arrive through the event loop are awaited
 * with the QTRY macros, while plain QVERIFY and QCOMPARE mark what must hold as soon as the click
 * returns.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/model/AppSettingModel.h"
#include "core/i18n/Translator.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Navigator.h"
#include "ui/loading/LoadingOverlay.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

// The settings screen as an operator uses it: real widgets on the offscreen platform, the
// real farm service and address store.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test recognises these three by name: initTestCase() runs once, init() and cleanup() run
    // around a test function and again around every row of its data.
    void initTestCase();
    void init();
    void cleanup();

    void farmAndSegmentRoad();
    // The _data suffix ties this slot to the test of the same name, which then runs once per row.
    void sheetsRefuseBadInput_data();
    void sheetsRefuseBadInput();
    void autoScanSwitchStartsTheFleetTimer();
    void monitorLogStopButtonShowsWhileALogRuns();
    void languageSwitchRetranslatesTheScreen();
    void scheduleCategoryShowsItsPanel();
    void shellShowsTheSettingsPageAndFollowsTheLanguage();

private:
    // Searches the whole window by type and object name and gives null when nothing matches, so it
    // needs a living m_root.
    template<typename T>
    T *find(const QString &name) const
    {
        return m_root->findChild<T *>(name);
    }
    // Looked up afresh on every call, so it follows the category that is open at that moment.
    QWidget *panel() const { return find<QStackedWidget>(QStringLiteral("panels"))->currentWidget(); }
    void openCategory(int index);
    // Types into the field of the open sheet and presses its Save.
    void fillSheet(const QString &field, const QString &text);
    void pressSave();
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }

    // Members are destroyed in reverse order, so the services outlive the window that uses them,
    // the same order cleanup() keeps.
    SettingsTestServices m_services;
    std::unique_ptr<AppRoot> m_root;
    // A QPointer doesn't own the page and turns null once the page is deleted along with the
    // window.
    QPointer<PcSettingPage> m_page;
};

void TestSettingsScreen::initTestCase()
{
    Timeouts::shortenForTests();
    // Qt derives its default settings and data locations from these two names, so they are set
    // before the cache is prepared.
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(QStringLiteral("settings-screen"));
    QVERIFY(HiCache::preInit().isOk());
}

void TestSettingsScreen::init()
{
    // The language test leaves the screen in Chinese while later tests compare English texts, so
    // stored state must not carry over from one test to the next. The services also have to run
    // before the page is built.
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::i18nKey, PrefKeys::tempUnitKey, PrefKeys::enableLoopKey}));

    m_root = std::make_unique<AppRoot>();
    m_root->resize(1400, 900);
    m_page = new PcSettingPage;
    m_root->navigator()->setInitialRoute(QStringLiteral("/pc_setting"), m_page);
    m_root->show();
    // Simulated clicks and the isVisible() checks need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
}

// The window goes first, while the services still run. Its page must take the PcSettingController
// registration with it, otherwise the next test would meet a controller left over from this one.
void TestSettingsScreen::cleanup()
{
    m_root.reset();
    QVERIFY(!ServiceRegistry::instance().isRegistered<PcSettingController>());
    m_services.stop();
}

// Clicks the category button with a real mouse event and checks at once that the stack has moved
// to the same index, so the button number and the panel number must stay equal.
void TestSettingsScreen::openCategory(int index)
{
    QTest::mouseClick(find<QPushButton>(QStringLiteral("category%1").arg(index)), Qt::LeftButton);
    QCOMPARE(find<QStackedWidget>(QStringLiteral("panels"))->currentIndex(), index);
}

// Only types; saving is left to pressSave(), so a test can look at the sheet in between. The keys
// go to the inner input widget, and an empty text sends no key at all, which is how the rows
// without input work.
void TestSettingsScreen::fillSheet(const QString &field, const QString &text)
{
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QVERIFY(sheet);
    auto *input = sheet->findChild<SettingTextField *>(field)->findChild<QWidget *>(QStringLiteral("input"));
    QVERIFY(input);
    input->setFocus();
    QTest::keyClicks(input, text);
}

void TestSettingsScreen::pressSave()
{
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QVERIFY(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
}

void TestSettingsScreen::farmAndSegmentRoad()
{
    // Add a farm.
    openCategory(1);
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addPlace")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    fillSheet(QStringLiteral("placeName"), QStringLiteral("North"));
    pressSave();
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    auto *farms = panel()->findChild<QTableWidget *>(QStringLiteral("placeTable"));
    // One farm exists from the start, so the new one makes two rows and sits in row 1.
    QTRY_COMPARE(farms->rowCount(), 2);
    QCOMPARE(farms->item(1, 0)->text(), QStringLiteral("North"));

    // Make it current by tapping its row.
    QTest::mouseClick(farms->viewport(), Qt::LeftButton, {}, farms->visualItemRect(farms->item(1, 0)).center());
    const QString north = places()->placeList().constLast().id.value_or(QString());
    QCOMPARE(places()->currentPlaceId(), north);
    // Fetched again after the tap, so the checks don't depend on the earlier table widget having
    // survived a refresh.
    farms = panel()->findChild<QTableWidget *>(QStringLiteral("placeTable"));
    QVERIFY(farms->cellWidget(1, 2)->findChild<QAbstractButton *>(QStringLiteral("currentMark"))->property("current").toBool());
    QVERIFY(!farms->cellWidget(0, 2)->findChild<QAbstractButton *>(QStringLiteral("currentMark"))->property("current").toBool());

    // Add a segment and see its addresses stored.
    openCategory(2);
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addSegment")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    // The sheet has to name the farm made current above, since the segment is stored under that
    // farm.
    QVERIFY(ModalSheet::top(m_root.get())->findChild<QLabel *>(QStringLiteral("farmLine"))->text().contains(
        QStringLiteral("North")));
    fillSheet(QStringLiteral("segment"), QStringLiteral("127.0.10.1-20"));
    pressSave();
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    auto *segments = panel()->findChild<QTableWidget *>(QStringLiteral("segmentTable"));
    QTRY_COMPARE(segments->rowCount(), 1);
    QCOMPARE(segments->item(0, 0)->text(), QStringLiteral("127.0.10.1-20"));
    ScanIpDao &dao = ServiceRegistry::instance().find<DbService>()->ipDao();
    // The range 1-20 counts both ends, so 20 addresses are expected. A failed query gives -1,
    // which matches neither this 20 nor the 0 expected after the delete.
    QCOMPARE(dao.selectCount(QStringLiteral("127.0.10.1-20"), north).valueOr(-1), 20);

    // Delete the farm after confirming.
    openCategory(1);
    farms = panel()->findChild<QTableWidget *>(QStringLiteral("placeTable"));
    QTest::mouseClick(farms->cellWidget(1, 2)->findChild<QAbstractButton *>(QStringLiteral("deletePlace")), Qt::LeftButton);
    QMessageBox *confirm = nullptr;
    // The assignment sits inside the polled condition, so the lookup repeats until the box exists
    // and confirm is left pointing at it. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((confirm = m_root->findChild<QMessageBox *>(QStringLiteral("confirmDelete"))));
    QTRY_VERIFY(confirm->isVisible());
    QVERIFY2(confirm->width() >= 400, qPrintable(QString::number(confirm->width())));
    QCOMPARE(confirm->informativeText(),
             QStringLiteral("The IP segments associated with \nthe farm will also be deleted"));
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
    QTRY_COMPARE(places()->placeList().size(), 1);
    QTRY_COMPARE(panel()->findChild<QTableWidget *>(QStringLiteral("placeTable"))->rowCount(), 1);
    // Deleting the farm removes its addresses too: the same query that gave 20 now gives 0.
    QCOMPARE(dao.selectCount(QStringLiteral("127.0.10.1-20"), north).valueOr(-1), 0);
    // The deleted farm was the current one, and the remaining farm is not chosen in its place.
    QVERIFY(places()->currentPlaceId().isEmpty());
}

void TestSettingsScreen::sheetsRefuseBadInput_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("addButton");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("farm without name") << 1 << "addPlace" << "placeName" << QString() << "This field is required";
    QTest::newRow("segment without text") << 2 << "addSegment" << "segment" << QString() << "This field is required";
    QTest::newRow("malformed segment") << 2 << "addSegment" << "segment" << "127.0.0.256"
                                       << "IP segment format is incorrect, please check";
    QTest::newRow("reversed segment") << 2 << "addSegment" << "segment" << "127.0.0.20-1"
                                      << "IP segment format is incorrect, please check";
}

void TestSettingsScreen::sheetsRefuseBadInput()
{
    QFETCH(int, category);
    QFETCH(QString, addButton);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Taken before the sheet opens; the comparison near the end shows that refused input left the
    // stored settings as they were. A missing entry reads as an empty string both times.
    const QString storedBefore = HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString());
    openCategory(category);
    QTest::mouseClick(panel()->findChild<QPushButton *>(addButton), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    fillSheet(field, typed);
    pressSave();
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QVERIFY(sheet); // stays open
    QCOMPARE(sheet->findChild<SettingTextField *>(field)->message(), message);
    // The field's name stays shown over its text.
    auto *label = sheet->findChild<SettingTextField *>(field)->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label && label->isVisible() && !label->text().isEmpty());
    // The sheet grows with the message: Save stays whole, no scroll bar appears.
    auto *save = sheet->findChild<QPushButton *>(QStringLiteral("save"));
    auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("sheetBody"));
    // The button's corner is mapped into the viewport's coordinates, and its whole rectangle must
    // lie inside the visible part. The check is retried because layout settles through the event
    // loop; on failure the three heights are printed.
    QTRY_VERIFY2(body->viewport()->rect().contains(QRect(save->mapTo(body->viewport(), QPoint(0, 0)), save->size()))
                     && !body->verticalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("sheet %1 high, body %2 in %3").arg(sheet->panel()->height()).arg(body->widget()->height()).arg(body->viewport()->height())));
    QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString()), storedBefore);
    // A refused save must not leave the blocking overlay over the screen.
    QCOMPARE(m_root->loadingOverlay()->isBlocking(), false);
}

void TestSettingsScreen::autoScanSwitchStartsTheFleetTimer()
{
    // The registry takes ownership and the returned pointer is kept for the checks. The controller
    // is registered before the switch is used, because the click has to reach its timer.
    auto *home = ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
    openCategory(0);
    auto *loop = panel()->findChild<QAbstractButton *>(QStringLiteral("autoScanSwitch"));
    QVERIFY(panel()->findChild<QComboBox *>(QStringLiteral("autoScanInterval"))->isEnabled());
    loop->click();
    // The timer must run as soon as click() returns, while the panel may catch up later. The
    // interval can't be changed while scanning is on, so its box is disabled until the switch goes
    // off.
    QVERIFY(home->hasScanTimer());
    QTRY_VERIFY(!panel()->findChild<QComboBox *>(QStringLiteral("autoScanInterval"))->isEnabled());
    QCOMPARE(panel()->findChild<QAbstractButton *>(QStringLiteral("autoScanSwitch"))->toolTip(), QStringLiteral("Enable"));

    panel()->findChild<QAbstractButton *>(QStringLiteral("autoScanSwitch"))->click();
    QVERIFY(!home->hasScanTimer());
    QTRY_VERIFY(panel()->findChild<QComboBox *>(QStringLiteral("autoScanInterval"))->isEnabled());
}

void TestSettingsScreen::monitorLogStopButtonShowsWhileALogRuns()
{
    auto *home = ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
    // This is the controller registered along with the page built in init(), so changes made
    // through it reach the panel on screen.
    auto *settings = ServiceRegistry::instance().find<PcSettingController>();
    openCategory(0);
    QVERIFY(!panel()->findChild<QPushButton *>(QStringLiteral("stopMonitorLog")));

    // An hourly run: no capture comes while the test runs.
    home->monitorLogAction()->frequencyController()->setText(QStringLiteral("3600"));
    QVERIFY(home->monitorLogAction()->startMonitorLogCron({ScanIpModel()}).isOk());
    // The fraction is cut off rather than rounded: 42.7 must show as 42%, not 43%.
    settings->setMonitorLogProgress(42.7);
    settings->update({QStringLiteral("basic_setting")});
    QPushButton *stop = nullptr;
    QTRY_VERIFY((stop = panel()->findChild<QPushButton *>(QStringLiteral("stopMonitorLog"))));
    // Comparing the whole list fixes the order, percentage before caption, and rules out further
    // labels on the button.
    QStringList texts;
    for (const QLabel *label : stop->findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts, QStringList({QStringLiteral("42%"), QStringLiteral("Stop Log")}));

    stop->click();
    QVERIFY(!home->isMonitoring());
    // The button must be gone from the panel once the run ends, so the lookup is repeated instead
    // of using the old pointer.
    QTRY_VERIFY(!panel()->findChild<QPushButton *>(QStringLiteral("stopMonitorLog")));
}

void TestSettingsScreen::languageSwitchRetranslatesTheScreen()
{
    openCategory(1);
    auto *farms = panel()->findChild<QTableWidget *>(QStringLiteral("placeTable"));
    QCOMPARE(farms->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    QCOMPARE(find<QPushButton>(QStringLiteral("category0"))->text(), QStringLiteral("General"));

    openCategory(0);
    auto *language = panel()->findChild<QComboBox *>(QStringLiteral("language"));
    // Qt sends activated() for a choice by the user, not for setCurrentIndex(), so the test emits
    // it itself. Emitting it doesn't move the box's own selection; the later check of
    // currentText() therefore shows that the screen followed the new language.
    emit language->activated(language->findData(QStringLiteral("zh")));
    QCOMPARE(Translator::instance().language(), QStringLiteral("zh"));
    // The translator switches at once, but the widgets are given time to follow. They are looked
    // up by object name again, which stays the same in both languages.
    QTRY_COMPARE(find<QPushButton>(QStringLiteral("category0"))->text(), QStringLiteral(u"基础设置"));
    QCOMPARE(find<QPushButton>(QStringLiteral("category6"))->text(), QStringLiteral(u"登录设置"));
    QCOMPARE(panel()->findChild<QComboBox *>(QStringLiteral("language"))->currentText(), QStringLiteral(u"中文"));
    openCategory(1);
    farms = panel()->findChild<QTableWidget *>(QStringLiteral("placeTable"));
    QCOMPARE(farms->horizontalHeaderItem(0)->text(), QStringLiteral(u"名称"));
    QCOMPARE(panel()->findChild<QLabel *>(QStringLiteral("description"))->text(),
             QStringLiteral(u"添加矿场可以更方便的管理多个场地"));
}

// Opening category 5 must also move the checked mark: its button is checked and that of category 0
// is not.
void TestSettingsScreen::scheduleCategoryShowsItsPanel()
{
    openCategory(5);
    QCOMPARE(panel()->findChild<QLabel *>(QStringLiteral("description"))->text(),
             QStringLiteral("Add schedule tasks to manage devices sleep and wake"));
    QVERIFY(panel()->findChild<QPushButton *>(QStringLiteral("addSchedule")));
    QCOMPARE(find<QPushButton>(QStringLiteral("category5"))->isChecked(), true);
    QCOMPARE(find<QPushButton>(QStringLiteral("category0"))->isChecked(), false);
}

void TestSettingsScreen::shellShowsTheSettingsPageAndFollowsTheLanguage()
{
    // The desktop shell builds its own settings page; the one of this fixture goes first.
    m_root.reset();
    // With the old controller gone, the registration found further down can only come from the
    // page the shell builds.
    QVERIFY(!ServiceRegistry::instance().isRegistered<PcSettingController>());
    m_root = std::make_unique<AppRoot>();
    m_root->resize(1400, 900);
    auto *shell = new PcNavigatorPage;
    m_root->navigator()->setInitialRoute(QStringLiteral("/pc_navigator"), shell);
    m_root->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));

    auto *settingsDestination = find<QAbstractButton>(QStringLiteral("railDestination1"));
    QCOMPARE(settingsDestination->text(), QStringLiteral("Settings"));
    QTest::mouseClick(settingsDestination, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<PcSettingPage *>(shell->currentPage()));
    QVERIFY(ServiceRegistry::instance().isRegistered<PcSettingController>());

    // No category is opened here, so the test relies on the page starting with the panel that
    // holds the language box.
    auto *language = panel()->findChild<QComboBox *>(QStringLiteral("language"));
    emit language->activated(language->findData(QStringLiteral("zh")));
    // The switch made inside the settings page has to reach the shell's rail around it as well as
    // the page's own category buttons.
    QTRY_COMPARE(find<QAbstractButton>(QStringLiteral("railDestination1"))->text(), QStringLiteral(u"设置"));
    QCOMPARE(find<QAbstractButton>(QStringLiteral("railDestination0"))->text(), QStringLiteral(u"主页"));
    QCOMPARE(find<QPushButton>(QStringLiteral("category1"))->text(), QStringLiteral(u"场地设置"));
}

// Supplies main() with the application object and runs the tests. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSettingsScreen)
#include "TestSettingsScreen.moc"
