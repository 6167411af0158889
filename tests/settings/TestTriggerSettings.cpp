/*
 * Takes alert triggers through the settings controller and checks the results in the service's
 * list, in the stored preferences and in the calls recorded by the fake view. The usual path is to
 * choose an attribute, give a value and call doAddTrigger. Attribute 2 is a temperature, typed and
 * shown in the chosen unit but stored in Celsius; attribute 1 is a pool, stored under the name of
 * its preset. Services, view and controller are renewed for each data row, so a trigger list
 * starts empty.
 */
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/model/AppSettingModel.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

// The alert trigger operations of the settings controller against the real farm service,
// with a fake screen.
class TestTriggerSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowTextFollowsTheUnit_data();
    void rowTextFollowsTheUnit();
    void temperatureIsStoredInCelsius_data();
    void temperatureIsStoredInCelsius();
    void addTriggerNeedsAFarmAndAValue();
    void poolTriggerStoresThePresetName();
    void conditionStartsNotEqualThenGreater();
    void pickedFarmReceivesTheTrigger();
    void delTriggerAsksFirstAndSwitchStores();

private:
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }
    // Unit 1 is Celsius and 2 is Fahrenheit. A failed QVERIFY leaves only this helper: the test is
    // marked as failed but runs on.
    void setUnit(int unit) { QVERIFY(HiCache::getInstance().setInt(PrefKeys::tempUnitKey, unit)); }
    void addPreset(const QString &name);

    SettingsTestServices m_services;
    std::unique_ptr<PcSettingController> m_controller;
    FakeSettingView m_view;
};

void TestTriggerSettings::initTestCase()
{
    QVERIFY(SettingsTestServices::prepareProcess(QStringLiteral("trigger-settings")));
}

void TestTriggerSettings::init()
{
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::poolSettingKey, PrefKeys::triggerSettingKey, PrefKeys::i18nKey, PrefKeys::tempUnitKey}));

    m_view = FakeSettingView();
    m_controller = std::make_unique<PcSettingController>();
    m_controller->setView(&m_view);
    m_controller->onInit();
}

void TestTriggerSettings::cleanup()
{
    // The controller is destroyed while the services it works with are still running.
    m_controller.reset();
    m_services.stop();
}

// The id is derived from the name, First giving First-id, so presets with different names never
// share an id.
void TestTriggerSettings::addPreset(const QString &name)
{
    PoolModel pool;
    pool.id = name + QStringLiteral("-id");
    pool.name = name;
    QVERIFY(places()->addPool(pool));
}

void TestTriggerSettings::rowTextFollowsTheUnit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // The stored value is Celsius: 40 × 9 / 5 + 32 = 104, shown with two decimals.
    QTest::newRow("fahrenheit") << "en" << 2 << "2" << "1" << "40" << u"Ambient Temperature Greater than 104.00 °F"_qs;
    QTest::newRow("fahrenheit chinese") << "zh" << 2 << "2" << "1" << "40" << u"环境温度 大于 104.00 °F"_qs;
    // Without a conversion the stored text is shown as it is, so no decimals are added.
    QTest::newRow("celsius") << "en" << 1 << "2" << "2" << "40" << u"Ambient Temperature Less than 40 °C"_qs;
    // An empty value is not converted to 32.00 but left out, which explains the two spaces before
    // the unit.
    QTest::newRow("empty value") << "en" << 2 << "2" << "3" << "" << u"Ambient Temperature Equal to  °F"_qs;
    // Fahrenheit is set here as well, but a preset name is neither converted nor followed by a
    // unit.
    QTest::newRow("pool without unit") << "en" << 2 << "1" << "4" << "Main 1" << u"Pool Not equal Main 1"_qs;
}

void TestTriggerSettings::rowTextFollowsTheUnit()
{
    QFETCH(QString, language);
    QFETCH(int, unit);
    QFETCH(QString, attribute);
    QFETCH(QString, condition);
    QFETCH(QString, value);
    QFETCH(QString, text);
    Translator::instance().setLanguage(language);
    setUnit(unit);
    TriggerModel trigger;
    trigger.attribute = attribute;
    trigger.triggerCondition = condition;
    trigger.triggerValue = value;
    QCOMPARE(PcSettingController::triggerDesc(trigger), text);
}

void TestTriggerSettings::temperatureIsStoredInCelsius_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Converted before storing: (104 - 32) × 5 / 9 = 40, written with two decimals.
    QTest::newRow("fahrenheit") << 2 << "104" << "40.00";
    // Text that is not a number is stored as an empty value, and the add still succeeds.
    QTest::newRow("fahrenheit not a number") << 2 << "warm" << "";
    // In Celsius the text is stored untouched, with its spaces.
    QTest::newRow("celsius as typed") << 1 << " 40 " << " 40 ";
}

void TestTriggerSettings::temperatureIsStoredInCelsius()
{
    QFETCH(int, unit);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    setUnit(unit);
    m_controller->changeTriggerValue(QStringLiteral("2"));
    m_controller->triggerValueController().setText(typed);
    QVERIFY(m_controller->doAddTrigger());
    QCOMPARE(places()->triggerList().size(), 1);
    const TriggerModel trigger = places()->triggerList().constFirst();
    QCOMPARE(trigger.triggerValue, stored);
    QCOMPARE(trigger.attribute, QStringLiteral("2"));
    QCOMPARE(trigger.placeId, QStringLiteral("first-farm"));
    QCOMPARE(trigger.enable, true);
    // Compares the whole list, so an extra call or another order fails. The sheet is closed before
    // the success mark appears.
    QCOMPARE(m_view.calls, QStringList({QStringLiteral("loading"), QStringLiteral("closeSheet"),
                                        QStringLiteral("success:500"), QStringLiteral("dismiss:2000")}));
    // The service's list alone would not prove that the trigger was saved. The id is an optional
    // that the add must have filled, and a missing preference reads as empty text and fails.
    QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::triggerSettingKey).value_or(QString()).contains(
        *trigger.id));
}

void TestTriggerSettings::addTriggerNeedsAFarmAndAValue()
{
    m_controller->changeTriggerValue(QStringLiteral("2"));
    QVERIFY(!m_controller->doAddTrigger()); // empty temperature
    // An empty value is refused silently, before the loading mark is shown.
    QVERIFY(m_view.calls.isEmpty());

    QVERIFY(places()->doDelPlace(places()->placeList().constFirst()));
    QVERIFY(m_controller->currentPlaceId().isEmpty());
    // With a value typed, the missing farm is the only reason left for the refusal.
    m_controller->triggerValueController().setText(QStringLiteral("40"));
    QVERIFY(!m_controller->doAddTrigger());
    QCOMPARE(m_view.calls, QStringList(QStringLiteral(u"alert:注意/请先选择一个场地")));
    QVERIFY(places()->triggerList().isEmpty());
}

void TestTriggerSettings::poolTriggerStoresThePresetName()
{
    // No preset at the chosen position: nothing stored, no success mark.
    QVERIFY(m_controller->showDropdownInForm());
    QVERIFY(!m_controller->doAddTrigger());
    QVERIFY(places()->triggerList().isEmpty());
    // The loading mark is already up when the preset turns out to be missing, so it has to be
    // dismissed. The sheet stays open.
    QCOMPARE(m_view.calls, QStringList({QStringLiteral("loading"), QStringLiteral("dismiss:2000")}));

    addPreset(QStringLiteral("First"));
    addPreset(QStringLiteral("Second"));
    // Shows that the temperature unit has no effect on a stored preset name.
    setUnit(2);
    // The choice is a position counted from zero and passed as text, so 1 means Second.
    m_controller->changeTriggerPoolValue(QStringLiteral("1"));
    QVERIFY(m_controller->doAddTrigger());
    QCOMPARE(places()->triggerList().constFirst().triggerValue, QStringLiteral("Second"));
    // No condition was chosen, so the starting one is stored: 4, shown as "Not equal".
    QCOMPARE(places()->triggerList().constFirst().triggerCondition, QStringLiteral("4"));
    QCOMPARE(m_controller->shownTriggerList().size(), 1);
}

void TestTriggerSettings::conditionStartsNotEqualThenGreater()
{
    QCOMPARE(m_controller->triggerCondition(), QStringLiteral("4"));
    QCOMPARE(m_controller->triggerAttribute(), QStringLiteral("1"));
    m_controller->changeTriggerValue(QStringLiteral("2"));
    m_controller->changeTriggerPoolValue(QStringLiteral("3"));
    m_controller->triggerValueController().setText(QStringLiteral("50"));
    m_controller->resetTriggerSheetPage();
    QCOMPARE(m_view.calls, QStringList(QStringLiteral("closeSheet")));
    // The sheet is closed at once, but the fields are reset later, so this waits in the event
    // loop. The checks that follow depend on that and must stay below it.
    QTRY_COMPARE(m_controller->triggerCondition(), QStringLiteral("1"));
    QCOMPARE(m_controller->triggerAttribute(), QStringLiteral("1"));
    QVERIFY(m_controller->triggerValueController().text().isEmpty());
    // The preset position outlives the reset, unlike the attribute, the condition and the typed
    // text.
    QCOMPARE(m_controller->triggerPoolIndex(), QStringLiteral("3"));
}

void TestTriggerSettings::pickedFarmReceivesTheTrigger()
{
    Place north;
    north.id = QStringLiteral("north");
    north.placeName = QStringLiteral("North");
    QVERIFY(places()->doAddPlace(north));
    // Chooses the farm for the panel only; the current farm stays as it was.
    m_controller->switchTmpPlace(QStringLiteral("north"));
    m_controller->changeTriggerValue(QStringLiteral("2"));
    m_controller->triggerValueController().setText(QStringLiteral("30"));
    QVERIFY(m_controller->doAddTrigger());
    QCOMPARE(places()->triggerList().constFirst().placeId, QStringLiteral("north"));
    QCOMPARE(m_controller->shownTriggerList().size(), 1);
    // Any category tap returns the panel to the current farm, which has none.
    m_controller->onCategoryTap(4);
    QVERIFY(m_controller->shownTriggerList().isEmpty());
}

void TestTriggerSettings::delTriggerAsksFirstAndSwitchStores()
{
    m_controller->changeTriggerValue(QStringLiteral("2"));
    m_controller->triggerValueController().setText(QStringLiteral("30"));
    QVERIFY(m_controller->doAddTrigger());
    // A copy that still says enabled after the switch below. The deletion must find the stored
    // trigger with it all the same.
    const TriggerModel trigger = places()->triggerList().constFirst();

    m_controller->doEnableTrigger(trigger, false);
    QCOMPARE(places()->triggerList().constFirst().enable, false);
    QCOMPARE(m_controller->shownTriggerList().size(), 1);
    QCOMPARE(m_controller->shownTriggerList().constFirst().enable, false);

    m_view.calls.clear();
    m_view.confirmAnswer = false;
    m_controller->doDelTrigger(trigger);
    // After a no, the question is the only call: nothing is loaded, deleted or reported.
    QCOMPARE(m_view.calls, QStringList(QStringLiteral(u"confirm:确认删除触发器吗")));
    QCOMPARE(places()->triggerList().size(), 1);

    m_view.confirmAnswer = true;
    m_controller->doDelTrigger(trigger);
    QVERIFY(places()->triggerList().isEmpty());
    QVERIFY(m_controller->shownTriggerList().isEmpty());
    // The deletion must reach the stored preferences too, or the trigger could come back from
    // them.
    QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::triggerSettingKey).value_or(QString()).contains(
        *trigger.id));
}

QTEST_GUILESS_MAIN(TestTriggerSettings)
#include "TestTriggerSettings.moc"
