/*
 * Drives one PcSettingController through its operations and compares what the services and
 * preferences then hold, which panel ids its updated signal carries, and which calls the fake view
 * recorded, in order. Before each test, init starts the services and builds a new controller on a
 * blank view; cleanup ends the controller and then the services. Farms and segments go in through
 * the controller's own text fields, while the results are read back from PlaceService, HiCache and
 * the address table, so a wrong answer from the controller cannot hide a wrong store. Tests about
 * the fleet page put a PcHomeController into the service registry and watch it react.
 */
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/cache/Preferences.h"
#include "core/model/AppSettingModel.h"
#include "core/constant/HiConstant.h"
#include "core/i18n/Translator.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "core/cron/CronJob.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

namespace {

// Joins the id lists of all recorded signals in the order they were emitted, keeping duplicates.
// One signal with two ids and two signals with one id each give the same result, so a test that
// cares about the number of emissions has to look at the spy itself.
QStringList flatten(const QSignalSpy &spy)
{
    QStringList ids;
    for (const QList<QVariant> &signal : spy)
        ids += signal.at(0).toStringList();
    return ids;
}

} // namespace

// The settings controller against the real farm service and address store, with a fake
// screen: what each operation stores, announces and asks of the screen.
class TestPcSettingController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase runs once before everything, init and
    // cleanup run around each test function and around each row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    void readyAnnouncesEveryPanel();
    void categoryTapForgetsPickedFarm();
    void firstStartStoresCelsius();
    // A slot ending in _data is not a test of its own; it supplies the rows for the slot of the
    // same name without the suffix.
    void bothScreensReadTheUnitAlike_data();
    void bothScreensReadTheUnitAlike();
    void theFleetTableFollowsStoredChanges();

    void addPlaceValidatesThenStores();
    void addPlaceClearsInputsAfterTheSheetClosed();
    void changeCurrentPlaceMovesTheMark();
    void delPlaceAsksFirst_data();
    void delPlaceAsksFirst();
    void delPlaceRemovesSegmentsAndTriggers();
    void delPlaceFailingAtTheStoreKeepsTheFarm();

    void addSegmentNeedsAFarm();
    void addSegmentStoresEntryAndAddresses();
    void addSegmentRefusesBadInput_data();
    void addSegmentRefusesBadInput();
    void deletingOneOfTwoEqualSegmentsKeepsTheOther();
    void enableSegmentTouchesNoAddress();
    void pickedFarmReceivesTheSegment();

    void generalSettingsAreStored();
    void autoScanSwitchRunsTheFleetTimer();
    void stopMonitorLogLeavesTheIdleState();
    void languageChangeReachesTheTranslator();
    void themeGoesToTheScreen();

private:
    // Looked up on each call instead of being kept, because the services are started anew for
    // every test.
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }
    // The service pointer is dereferenced unchecked, so this may be used only between init and
    // cleanup, while DbService is registered.
    ScanIpDao &dao() const { return ServiceRegistry::instance().find<DbService>()->ipDao(); }
    qint64 addressCount(const QString &segment, const QString &placeId) const
    {
        // A failed query gives -1, which no test expects, so it cannot pass for an empty table
        // where 0 is the right answer.
        return dao().selectCount(segment, placeId).valueOr(-1);
    }
    Place addFarm(const QString &name);
    bool addSegment(const QString &segment, const QString &desc = {});

    SettingsTestServices m_services;
    // Held by pointer so that init can build a new controller for each test and cleanup can end it
    // at a chosen moment.
    std::unique_ptr<PcSettingController> m_controller;
    // The controller gets the address of this member, so it has to stay in place as long as a
    // controller uses it. Its calls list is the ordered record the tests compare.
    FakeSettingView m_view;
};

void TestPcSettingController::initTestCase()
{
    // A failure here keeps Qt Test from running any of the tests, so none of them works on an
    // unprepared profile.
    QVERIFY(SettingsTestServices::prepareProcess(QStringLiteral("settings")));
}

void TestPcSettingController::init()
{
    // Several tests depend on these keys carrying nothing over from the test before:
    // firstStartStoresCelsius, for one, needs a start without a stored unit.
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::i18nKey, PrefKeys::tempUnitKey, PrefKeys::enableLoopKey, PrefKeys::triggerSettingKey, PrefKeys::scheduleSettingKey}));

    // Drops the calls recorded by the previous test and a holdConfirm it may have set.
    m_view = FakeSettingView();
    m_controller = std::make_unique<PcSettingController>();
    m_controller->setView(&m_view);
    m_controller->onInit();
}

void TestPcSettingController::cleanup()
{
    // The controller goes while the services it works with are still running.
    m_controller.reset();
    m_services.stop();
}

// Adds a farm the way the sheet does and returns it as the last list entry, so it relies on new
// farms being appended. The result of addPlace is not looked at: with an empty name the farm would
// be refused and an older one returned. The new farm does not become the current one. The view
// calls of the addition stay recorded, which is why tests that compare the whole list clear it
// afterwards.
Place TestPcSettingController::addFarm(const QString &name)
{
    m_controller->placeNameController().setText(name);
    m_controller->addPlace();
    m_controller->placeNameController().clear();
    return places()->placeList().constLast();
}

// Fills the segment sheet and submits it, passing on whether the controller accepted it. The
// segment goes to the farm picked with switchTmpPlace if there is one, otherwise to the current
// farm.
bool TestPcSettingController::addSegment(const QString &segment, const QString &desc)
{
    m_controller->segmentController().setText(segment);
    m_controller->segmentDescController().setText(desc);
    return m_controller->doAddSegment();
}

void TestPcSettingController::readyAnnouncesEveryPanel()
{
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->onReady();
    // Counted on the spy and not through flatten, because all panels have to be announced by a
    // single signal.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(),
             QStringList({"pc_setting", "left_nav", "basic_setting", "place_setting", "scan_ip_setting",
                          "warning_setting", "login_credentials_setting"}));
    QCOMPARE(m_controller->categoryList().size(), 7);
    QCOMPARE(m_controller->categoryList().at(3).name, QStringLiteral(u"矿池设置"));
}

void TestPcSettingController::categoryTapForgetsPickedFarm()
{
    const Place other = addFarm(QStringLiteral("Other"));
    m_controller->switchTmpPlace(*other.id);
    QCOMPARE(m_controller->tempPlaceId(), *other.id);
    // The farm has no segments yet, but the list has a value: an empty list means a picked farm
    // without segments, no value means that no farm is picked.
    QVERIFY(m_controller->tempSegmentList().has_value());

    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->onCategoryTap(2); // the same category again still forgets the pick
    QCOMPARE(m_controller->selectedCategoryIndex(), 2);
    QVERIFY(m_controller->tempPlaceId().isEmpty());
    QVERIFY(!m_controller->tempSegmentList().has_value());
    QVERIFY(!m_controller->tempTriggerList().has_value());
    QVERIFY(!m_controller->tempScheduleList().has_value());
    QCOMPARE(flatten(spy), QStringList({"left_nav", "scan_ip_setting", "warning_setting", "schedule_setting"}));
}

void TestPcSettingController::firstStartStoresCelsius()
{
    // Nothing was stored before this start, so the 1 checked here and in the cache was written by
    // onInit in init. The values are 1 for Celsius and 2 for Fahrenheit.
    QCOMPARE(m_controller->selectedTempUnit(), 1);
    QCOMPARE(HiCache::getInstance().get<int>(PrefKeys::tempUnitKey), std::optional<int>(1));
    QCOMPARE(m_controller->selectedLanguage(), QStringLiteral("en"));
    QCOMPARE(m_controller->selectedTheme(), QStringLiteral("Light"));
}

// Only the exact text 2 means Fahrenheit; a missing value and any other text in the table fall
// back to Celsius. The row 2.0 catches a reader that parses the text as a number, since that would
// take it for 2.
void TestPcSettingController::bothScreensReadTheUnitAlike_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<bool>("fahrenheit");
    QTest::newRow("absent") << std::optional<QString>() << false;
    QTest::newRow("1") << std::optional<QString>(QStringLiteral("1")) << false;
    QTest::newRow("2") << std::optional<QString>(QStringLiteral("2")) << true;
    QTest::newRow("0") << std::optional<QString>(QStringLiteral("0")) << false;
    QTest::newRow("3") << std::optional<QString>(QStringLiteral("3")) << false;
    QTest::newRow("2.0") << std::optional<QString>(QStringLiteral("2.0")) << false;
    QTest::newRow("text") << std::optional<QString>(QStringLiteral(u"°F")) << false;
}

void TestPcSettingController::bothScreensReadTheUnitAlike()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(bool, fahrenheit);
    HiCache &cache = HiCache::getInstance();
    // The absent row has to remove the key, because onInit in init has already stored 1 under it.
    // The value is in place before either screen starts, so both take it from the store and not
    // from a change signal.
    QVERIFY(stored ? cache.setString(PrefKeys::tempUnitKey, *stored) : cache.remove(PrefKeys::tempUnitKey));
    // The registry takes ownership of the page; home is only a borrowed pointer to it.
    auto *home = ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
    home->onReady();
    // A second controller is needed, as m_controller ran its onInit before this row's value was
    // stored.
    PcSettingController settings;
    settings.onInit();

    // The fleet page keeps a space on each side of the unit, the settings controller gives it
    // bare.
    QCOMPARE(home->tempUnit(), fahrenheit ? QStringLiteral(" °F ") : QStringLiteral(" °C "));
    QCOMPARE(PcSettingController::getTempUnit(), fahrenheit ? QStringLiteral(u"°F") : QStringLiteral(u"°C"));
    QCOMPARE(settings.selectedTempUnit(), fahrenheit ? 2 : 1);
}

// The fleet page hears a stored change itself, whoever made it; a write the store refuses
// would leave it as it is.
void TestPcSettingController::theFleetTableFollowsStoredChanges()
{
    auto *home = ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
    home->onReady();
    // Attached after onReady, so the page's own start-up signals do not count as reloads.
    QSignalSpy reloads(home, &PcHomeController::updated);

    m_controller->changeTempUnit(2);
    QCOMPARE(home->tempUnit(), QStringLiteral(" °F "));
    QVERIFY(flatten(reloads).contains(QStringLiteral("data_table")));

    // Without this the data_table recorded for the unit change would satisfy the next check as
    // well.
    reloads.clear();
    m_controller->changeLanguage(QStringLiteral("zh"));
    QVERIFY(flatten(reloads).contains(QStringLiteral("data_table")));

    reloads.clear();
    // Written past the settings controller, so the page can only have learned of it from the
    // preferences. The unit was Fahrenheit until here, which makes this a real change.
    QVERIFY(Preferences::instance().setTempUnit(Preferences::TempUnit::Celsius));
    QCOMPARE(home->tempUnit(), QStringLiteral(" °C "));
    QVERIFY(flatten(reloads).contains(QStringLiteral("data_table")));
}

void TestPcSettingController::addPlaceValidatesThenStores()
{
    const qsizetype before = places()->placeList().size();
    // The name field is still empty, so the farm is refused before the view is called at all, even
    // for the loading indicator.
    QVERIFY(!m_controller->addPlace());
    QCOMPARE(places()->placeList().size(), before);
    QVERIFY(m_view.calls.isEmpty());
    QCOMPARE(m_controller->validatePlaceName(QString()), QStringLiteral(u"该字段为必填项"));

    const QString currentBefore = places()->currentPlaceId();
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    // Only an empty name is refused. Two spaces pass and are stored untrimmed, unlike a segment's
    // description, which loses its outer spaces.
    m_controller->placeNameController().setText(QStringLiteral("  "));
    m_controller->placeDescController().setText(QString());
    QVERIFY(m_controller->addPlace());
    const Place added = places()->placeList().constLast();
    QCOMPARE(added.placeName, QStringLiteral("  "));
    QCOMPARE(added.placeDesc, QString());
    // The anchored pattern has to match the whole id: exactly 32 lowercase hex digits. A missing
    // id becomes an empty string and fails.
    QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")))
                .match(added.id.value_or(QString()))
                .hasMatch());
    QCOMPARE(places()->currentPlaceId(), currentBefore);
    QCOMPARE(flatten(spy), QStringList({"place_setting", "scan_ip_setting"}));
    QCOMPARE(m_view.calls, QStringList({"loading", "closeSheet", "success:500", "dismiss:0"}));
}

void TestPcSettingController::addPlaceClearsInputsAfterTheSheetClosed()
{
    m_controller->placeNameController().setText(QStringLiteral("North"));
    m_controller->placeDescController().setText(QStringLiteral("hall 2"));
    m_controller->resetPlaceSheetPage();
    QCOMPARE(m_view.calls, QStringList({"closeSheet"}));
    // The text is still there when the call returns. It goes later, from the event loop, which
    // QTRY_VERIFY keeps running while it waits; the description must be empty by the time the name
    // is.
    QCOMPARE(m_controller->placeNameController().text(), QStringLiteral("North"));
    QTRY_VERIFY(m_controller->placeNameController().text().isEmpty());
    QVERIFY(m_controller->placeDescController().text().isEmpty());
}

void TestPcSettingController::changeCurrentPlaceMovesTheMark()
{
    const Place north = addFarm(QStringLiteral("North"));
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->changeCurrentPlace(*north.id);
    // Adding North did not select it, so this change comes from the call above alone.
    QCOMPARE(places()->currentPlaceId(), *north.id);
    QCOMPARE(m_controller->currentPlaceId(), *north.id);
    QCOMPARE(flatten(spy), QStringList({"place_setting", "scan_ip_setting"}));
}

void TestPcSettingController::delPlaceAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("ok") << true << true;
    QTest::newRow("cancel") << false << false;
}

void TestPcSettingController::delPlaceAsksFirst()
{
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    const Place north = addFarm(QStringLiteral("North"));
    // Removes what addFarm recorded, so the question is the first entry in the list.
    m_view.calls.clear();
    // Makes the fake keep the answer callback in pendingAnswer, which lets the test look at the
    // farm list between question and answer. Where this stays unset, as in the other deletion
    // tests, delPlace runs through to the end by itself.
    m_view.holdConfirm = true;
    m_controller->delPlace(north);
    QCOMPARE(m_view.calls, QStringList({QStringLiteral(u"confirm:删除场地后,对应的扫描网段也将会被删除")}));
    QCOMPARE(places()->placeList().constLast().id, north.id); // nothing before the answer

    m_view.pendingAnswer(answer);
    // After a deletion the last entry is the farm that was there before North.
    const bool stillListed = places()->placeList().constLast().id == north.id;
    QCOMPARE(stillListed, !deleted);
    // The first call is the question already checked. A cancelled deletion shows neither loading
    // nor success, but still ends with the dismissal.
    if (deleted)
        QCOMPARE(m_view.calls.mid(1), QStringList({"loading", "success:0", "dismiss:2000"}));
    else
        QCOMPARE(m_view.calls.mid(1), QStringList({"dismiss:2000"}));
}

void TestPcSettingController::delPlaceRemovesSegmentsAndTriggers()
{
    // Both farms get the same segment text, so a deletion that matched addresses by text alone
    // would empty South too. The range 1-20 gives 20 addresses per farm: after North is deleted
    // its count must be 0 and South's still 20.
    const Place north = addFarm(QStringLiteral("North"));
    const Place south = addFarm(QStringLiteral("South"));
    m_controller->changeCurrentPlace(*north.id);
    QVERIFY(addSegment(QStringLiteral("127.0.10.1-20")));
    m_controller->changeCurrentPlace(*south.id);
    QVERIFY(addSegment(QStringLiteral("127.0.10.1-20")));

    TriggerModel trigger;
    trigger.id = QStringLiteral("t1");
    trigger.placeId = north.id;
    trigger.attribute = QStringLiteral("2");
    trigger.triggerValue = QStringLiteral("40");
    trigger.triggerCondition = QStringLiteral("1");
    trigger.enable = true;
    QVERIFY(places()->addTrigger(trigger));

    // North has to be the current farm when it is deleted, to show that no other farm takes its
    // place: the current id ends up empty although South remains.
    m_controller->changeCurrentPlace(*north.id);
    m_controller->delPlace(north);

    QVERIFY(places()->currentPlaceId().isEmpty());
    for (const Place &place : places()->placeList())
        QVERIFY(place.id != north.id);
    QVERIFY(places()->getSegmentListByPlaceId(*north.id).isEmpty());
    QCOMPARE(addressCount(QStringLiteral("127.0.10.1-20"), *north.id), 0);
    QCOMPARE(addressCount(QStringLiteral("127.0.10.1-20"), *south.id), 20);
    QVERIFY(places()->getTriggerListByPlaceId(*north.id).isEmpty());
}

void TestPcSettingController::delPlaceFailingAtTheStoreKeepsTheFarm()
{
    const Place north = addFarm(QStringLiteral("North"));
    m_controller->changeCurrentPlace(*north.id);
    QVERIFY(addSegment(QStringLiteral("127.0.10.1-5")));
    // Taken before the failure, to be compared as text afterwards: a refused deletion must leave
    // the stored settings exactly as they were.
    const QString storedBefore = HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString());

    // With the table gone, the deletion fails in the database. Later tests count addresses again,
    // so they rely on init starting the services with the table present.
    QSqlQuery(m_services.database()).exec(QStringLiteral("DROP TABLE tb_ip_parse"));
    m_view.calls.clear();
    m_controller->delPlace(north);

    // The deletion is all or nothing: when the addresses cannot be removed, the farm, its
    // selection and its segment entry all stay.
    QCOMPARE(places()->placeList().constLast().id, north.id);
    QCOMPARE(places()->currentPlaceId(), *north.id);
    QCOMPARE(places()->getSegmentListByPlaceId(*north.id).size(), 1);
    QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString()), storedBefore);
    QVERIFY(!m_view.calls.contains(QStringLiteral("success:0")));
    // The loading indicator has to be dismissed on failure too.
    QVERIFY(m_view.calls.contains(QStringLiteral("dismiss:2000")));
}

void TestPcSettingController::addSegmentNeedsAFarm()
{
    // A copy, so its id can still be used for the address query after the farm has been deleted.
    const std::optional<Place> current = places()->currentPlace();
    QVERIFY(current.has_value());
    m_controller->delPlace(*current);
    QVERIFY(places()->currentPlaceId().isEmpty());
    m_view.calls.clear();

    QVERIFY(!addSegment(QStringLiteral("127.0.10.1-20")));
    // The missing farm is noticed before any work starts: the alert is the only call, with no
    // loading indicator to dismiss.
    QCOMPARE(m_view.calls, QStringList({QStringLiteral(u"alert:注意/请先选择一个场地")}));
    QCOMPARE(dao().getScanIpList({}, *current->id).value().size(), 0);
}

void TestPcSettingController::addSegmentStoresEntryAndAddresses()
{
    const QString farm = places()->currentPlaceId();
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    QVERIFY(addSegment(QStringLiteral("127.0.10.1-20"), QStringLiteral(" rack A ")));
    const QList<Segment> list = places()->getSegmentListByPlaceId(farm);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).segment, QStringLiteral("127.0.10.1-20"));
    // The description is trimmed before it is stored.
    QCOMPARE(list.at(0).desc, QStringLiteral("rack A"));
    QCOMPARE(list.at(0).enable, true);
    QCOMPARE(addressCount(QStringLiteral("127.0.10.1-20"), farm), 20);
    QCOMPARE(m_controller->shownSegmentList().size(), 1);
    QVERIFY(flatten(spy).contains(QStringLiteral("scan_ip_setting")));
    // Loading has to come first and the dismissal last; the order of success and closeSheet
    // between them is left open.
    QCOMPARE(m_view.calls.first(), QStringLiteral("loading"));
    QVERIFY(m_view.calls.contains(QStringLiteral("success:0")));
    QVERIFY(m_view.calls.contains(QStringLiteral("closeSheet")));
    QCOMPARE(m_view.calls.last(), QStringLiteral("dismiss:2000"));
}

// The leading space is refused and not trimmed away. In the last two rows a range starts above its
// end, 20-1 and 3-1.
void TestPcSettingController::addSegmentRefusesBadInput_data()
{
    QTest::addColumn<QString>("segment");
    QTest::newRow("empty") << QString();
    QTest::newRow("leading space") << QStringLiteral(" 127.0.0.1");
    QTest::newRow("reversed last octet") << QStringLiteral("127.0.0.20-1");
    QTest::newRow("reversed third octet") << QStringLiteral("127.0.3-1.7");
}

void TestPcSettingController::addSegmentRefusesBadInput()
{
    QFETCH(QString, segment);
    const QString farm = places()->currentPlaceId();
    const QString storedBefore = HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString());
    QVERIFY(!addSegment(segment));
    QVERIFY(places()->getSegmentListByPlaceId(farm).isEmpty());
    QCOMPARE(dao().getScanIpList({}, farm).value().size(), 0);
    QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString()), storedBefore);
    // A refusal makes no call to the view at all, so the sheet is neither closed nor covered by an
    // alert.
    QVERIFY(m_view.calls.isEmpty());
    QCOMPARE(m_controller->segmentController().text(), segment); // the sheet keeps the input
}

// Equal segments are allowed in one farm, and each brings its own addresses: 20 and 20 make 40
// rows under the same text.
void TestPcSettingController::deletingOneOfTwoEqualSegmentsKeepsTheOther()
{
    const QString farm = places()->currentPlaceId();
    const QString text = QStringLiteral("127.0.10.1-20");
    QVERIFY(addSegment(text, QStringLiteral("first")));
    QVERIFY(addSegment(text, QStringLiteral("second")));
    QCOMPARE(addressCount(text, farm), 40);

    // Deletion goes by text, and with two equal entries it takes the first one only.
    m_controller->doDelSegment(text);
    const QList<Segment> left = places()->getSegmentListByPlaceId(farm);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).desc, QStringLiteral("second"));
    // Either 20 or 40 rows would do here, because the rule is only that the remaining entry is not
    // left without addresses. Deleting the last entry has to bring the count to 0.
    QVERIFY(addressCount(text, farm) >= 20); // the remaining entry still has its addresses

    m_controller->doDelSegment(text);
    QVERIFY(places()->getSegmentListByPlaceId(farm).isEmpty());
    QCOMPARE(addressCount(text, farm), 0);
}

void TestPcSettingController::enableSegmentTouchesNoAddress()
{
    const QString farm = places()->currentPlaceId();
    QVERIFY(addSegment(QStringLiteral("127.0.10.1-3")));
    m_view.calls.clear();
    // Disabling only changes the flag: the entry drops out of the enabled segments while its 3
    // addresses stay in the table.
    m_controller->enableSegment(QStringLiteral("127.0.10.1-3"), false);
    QCOMPARE(places()->getSegmentListByPlaceId(farm).at(0).enable, false);
    QVERIFY(places()->currentEnableSegment().isEmpty());
    QCOMPARE(addressCount(QStringLiteral("127.0.10.1-3"), farm), 3);
    QVERIFY(m_view.calls.isEmpty());
}

void TestPcSettingController::pickedFarmReceivesTheSegment()
{
    const QString current = places()->currentPlaceId();
    const Place other = addFarm(QStringLiteral("Other"));
    m_controller->switchTmpPlace(*other.id);
    QCOMPARE(m_controller->shownPlace()->id, other.id);
    // The current farm has not changed, but the segment goes to the picked one, which then holds
    // the 2 addresses.
    QVERIFY(addSegment(QStringLiteral("127.0.20.1-2")));
    QCOMPARE(m_controller->shownSegmentList().size(), 1);
    QCOMPARE(addressCount(QStringLiteral("127.0.20.1-2"), *other.id), 2);

    // Leaving the category and coming back drops the pick, so the current farm is shown again,
    // while the segment stays with the farm that received it.
    m_controller->onCategoryTap(1);
    m_controller->onCategoryTap(2);
    QCOMPARE(m_controller->shownPlace()->id, std::optional<QString>(current));
    QVERIFY(m_controller->shownSegmentList().isEmpty());
    QCOMPARE(places()->getSegmentListByPlaceId(*other.id).size(), 1);
}

void TestPcSettingController::generalSettingsAreStored()
{
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->changeAutoScan(20);
    QCOMPARE(m_controller->autoScanSelectedValue(), 20);
    QCOMPARE(HiCache::getInstance().get<int>(PrefKeys::autoScanIntervalKey), std::optional<int>(20));
    m_controller->changeThreadCount(100);
    QCOMPARE(PlaceService::defaultThreadCount(), 100);
    QCOMPARE(HiCache::getInstance().get<int>(PrefKeys::threadCountIntervalKey), std::optional<int>(100));
    // One signal for each of the two changes, which is why the same id appears twice.
    QCOMPARE(flatten(spy), QStringList({"basic_setting", "basic_setting"}));

    spy.clear();
    m_controller->changeTempUnit(2);
    QCOMPARE(m_controller->selectedTempUnit(), 2);
    QCOMPARE(HiCache::getInstance().get<int>(PrefKeys::tempUnitKey), std::optional<int>(2));
    // A change of unit redraws the whole page and the navigation as well, not just the panel with
    // the setting.
    QCOMPARE(flatten(spy), QStringList({"pc_setting", "left_nav", "basic_setting"}));

    m_controller->openMonitorLogPath();
    QCOMPARE(m_view.calls.last(), QStringLiteral("open:") + QDir::current().filePath("Documents/machine_logs"));
}

void TestPcSettingController::stopMonitorLogLeavesTheIdleState()
{
    auto *home = ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
    // An hourly run: no capture comes while the test runs.
    home->monitorLogAction()->frequencyController()->setText(QStringLiteral("3600"));
    QVERIFY(home->monitorLogAction()->startMonitorLogCron({ScanIpModel()}).isOk());
    // A value other than 0, so that the reset by stopMonitorLog can be seen.
    m_controller->setMonitorLogProgress(12.5);
    QVERIFY(m_controller->isMonitoring());

    // Attached this late so that only what stopMonitorLog announces is counted.
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->stopMonitorLog();
    QVERIFY(!home->isMonitoring());
    QVERIFY(!m_controller->isMonitoring());
    QCOMPARE(home->monitorCounter(), 1);
    // The job is closed but still reachable after the stop.
    QVERIFY(home->monitorLogAction()->monitorCron()->isClosed());
    QCOMPARE(m_controller->monitorLogProgress(), 0.0);
    QCOMPARE(flatten(spy), QStringList({"basic_setting"}));
}

void TestPcSettingController::autoScanSwitchRunsTheFleetTimer()
{
    // The page is registered after the controller has started, so the switch has to reach a page
    // that did not exist during onInit.
    auto *home = ServiceRegistry::instance().put(std::make_unique<PcHomeController>());
    QVERIFY(!home->hasScanTimer());
    m_controller->switchAutoScanLoop(true);
    QVERIFY(places()->enableScanLoop());
    QCOMPARE(HiCache::getInstance().get<bool>(PrefKeys::enableLoopKey), std::optional<bool>(true));
    QVERIFY(home->hasScanTimer());
    m_controller->switchAutoScanLoop(false);
    QVERIFY(!places()->enableScanLoop());
    QVERIFY(!home->hasScanTimer());
}

void TestPcSettingController::languageChangeReachesTheTranslator()
{
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->changeLanguage(QStringLiteral("zh"));
    QCOMPARE(Translator::instance().language(), QStringLiteral("zh"));
    QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::i18nKey), std::optional<QString>(QStringLiteral("zh")));
    QCOMPARE(m_controller->selectedLanguage(), QStringLiteral("zh"));
    QCOMPARE(flatten(spy), QStringList({"pc_setting", "left_nav", "basic_setting"}));

    m_controller->changeLanguage(QStringLiteral("system"));
    // The choice of system is stored as the absence of the key, so the zh stored before must be
    // removed and not overwritten.
    QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::i18nKey).has_value());
    QCOMPARE(m_controller->selectedLanguage(), QStringLiteral("system"));
}

void TestPcSettingController::themeGoesToTheScreen()
{
    QSignalSpy spy(m_controller.get(), &PcSettingController::updated);
    m_controller->changeTheme(QStringLiteral("Dark"));
    // The view receives the theme in lower case, while the controller keeps the spelling it was
    // given.
    QCOMPARE(m_view.calls, QStringList({"theme:dark"}));
    QCOMPARE(m_controller->selectedTheme(), QStringLiteral("Dark"));
    QCOMPARE(flatten(spy), QStringList({"basic_setting"}));
}

// A core application is enough, since the screen is a fake; it still supplies the event loop the
// delayed clearing needs. The moc include below is required because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TestPcSettingController)
#include "TestPcSettingController.moc"
