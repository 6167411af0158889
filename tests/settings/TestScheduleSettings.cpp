/*
 * Follows a schedule from typed input to a running job: the count and weekday texts are checked,
 * buildSchedule() turns valid input into a model, and scheduleCheckAndSave() stores it and
 * registers a cron job. Results are read back from PlaceService, its cron list and HiCache, and
 * the fake view's call strings show which alerts and overlays came up. The tables carry expected
 * messages in which an empty text means "accepted". Services are started before the controller and
 * stopped after it in every test.
 */
#include <QDateTime>
#include <QTest>

#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

namespace {

// Weekdays as digits, "1" for Monday to "7" for Sunday. The full set is a special case: it is
// shown as "Every day" and becomes "*" in the cron code.
const QStringList kAllDays{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};

} // namespace

// The schedule operations of the settings controller against the real farm service, with a
// fake screen.
class TestScheduleSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(SettingsTestServices::prepareProcess(QStringLiteral("schedule-settings"))); }
    void init();
    void cleanup();

    void countValidation_data();
    void countValidation();
    void builtSchedule_data();
    void builtSchedule();
    void repeatText_data();
    void repeatText();
    void addGuard_data();
    void addGuard();
    void saveListsTheFarmAndStartsTheJob();
    void saveWithoutAFarmOnlyWarns();
    void deleteAsksFirstAndSwitchKeepsTheJob();
    void threadDelayIsStoredAtOnce();

private:
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }
    // Stores one record for the current farm; as the only one there, it is also the oldest.
    // Without a value the record is written with no update time.
    void storeOldestRecord(std::optional<qint64> updateAt);

    SettingsTestServices m_services;
    std::unique_ptr<PcSettingController> m_controller;
    FakeSettingView m_view;
};

void TestScheduleSettings::init()
{
    // The scan loop switch, scan interval and thread delay keys are listed too, because addGuard
    // and threadDelayIsStoredAtOnce change those settings.
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::scheduleSettingKey, PrefKeys::i18nKey,
                              PrefKeys::enableLoopKey, PrefKeys::autoScanIntervalKey,
                              PrefKeys::threadDelayIntervalKey}));
    // Reset before the controller gets its pointer, so calls and answers of the last test do not
    // leak into this one.
    m_view = FakeSettingView();
    m_controller = std::make_unique<PcSettingController>();
    m_controller->setView(&m_view);
    m_controller->onInit();
}

void TestScheduleSettings::cleanup()
{
    // Destroyed first because it still refers to the running services.
    m_controller.reset();
    m_services.stop();
}

void TestScheduleSettings::storeOldestRecord(std::optional<qint64> updateAt)
{
    MachineLogModel record;
    // Filed under the farm that is current at this moment, so a test that switches farms must do
    // so before calling this.
    record.placeId = places()->currentPlaceId();
    record.ip = QStringLiteral("127.126.0.1");
    record.dna = QStringLiteral("dna");
    record.updateAt = updateAt;
    QVERIFY(ServiceRegistry::instance().find<DbService>()->machineDao().saveBatchMachineLog({record}).isOk());
}

void TestScheduleSettings::countValidation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // An empty field has its own message, apart from text that is not a number and from numbers
    // out of range.
    QTest::newRow("empty") << "" << QStringLiteral(u"该字段为必填项");
    QTest::newRow("one") << "1" << "";
    // Fractions are allowed from 1 upwards; builtSchedule shows that 1.9 is then stored as 1.
    QTest::newRow("one point nine") << "1.9" << "";
    // The largest 32-bit int is the last value accepted; one more, in the "beyond int" row, is
    // refused.
    QTest::newRow("large but an int") << "2147483647" << "";
    QTest::newRow("half") << "0.5" << QStringLiteral(u"请大于1");
    QTest::newRow("zero") << "0" << QStringLiteral(u"请大于1");
    QTest::newRow("negative") << "-3" << QStringLiteral(u"请大于1");
    QTest::newRow("beyond int") << "2147483648" << QStringLiteral(u"请大于1");
    QTest::newRow("huge") << "1e300" << QStringLiteral(u"请大于1");
    // Too large for a double, yet it must be reported as out of range. The words "inf" and "nan"
    // further down are treated as text that is no number.
    QTest::newRow("beyond a double") << "1e309" << QStringLiteral(u"请大于1");
    QTest::newRow("beyond a double, negative") << "-1e309" << QStringLiteral(u"请大于1");
    QTest::newRow("letters") << "abc" << QStringLiteral(u"请输入数字");
    QTest::newRow("infinity") << "inf" << QStringLiteral(u"请输入数字");
    QTest::newRow("not a number") << "nan" << QStringLiteral(u"请输入数字");
}

void TestScheduleSettings::countValidation()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The expected message also decides the next check: if it is empty a schedule must be built,
    // otherwise none.
    QCOMPARE(PcSettingController::validateScheduleCount(text), message);
    // A refused count builds no schedule.
    QCOMPARE(m_controller->buildSchedule(QStringLiteral("1"), 0, 0, kAllDays, text).has_value(), message.isEmpty());
}

void TestScheduleSettings::builtSchedule_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("stored");
    // All days and midnight give "0 0 * * *": the cron code puts the minute before the hour and
    // uses "*" for the full week.
    QTest::newRow("untouched") << 0 << 0 << kAllDays << "1" << "00:00" << "0 0 * * *" << qint64(1);
    // 8:05 on days 1, 3 and 5 is padded to "08:05" for display but written as "5 8 * * 1,3,5" in
    // the code. The count 1.9 is cut to 1, not rounded to 2.
    QTest::newRow("three days") << 8 << 5 << QStringList{"1", "3", "5"} << "1.9" << "08:05" << "5 8 * * 1,3,5"
                                << qint64(1);
    // Sunday stays 7 in the cron code and is not turned into 0.
    QTest::newRow("late on Sunday") << 22 << 59 << QStringList{"7"} << "50" << "22:59" << "59 22 * * 7" << qint64(50);
}

void TestScheduleSettings::builtSchedule()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QStringList, days);
    QFETCH(QString, count);
    QFETCH(QString, time);
    QFETCH(QString, code);
    QFETCH(qint64, stored);
    const auto schedule = m_controller->buildSchedule(QStringLiteral("2"), hour, minute, days, count);
    // buildSchedule() returns an optional, so this must hold before the fields are read.
    QVERIFY(schedule);
    QCOMPARE(schedule->time, time);
    QCOMPARE(schedule->scheduleCode, code);
    QCOMPARE(schedule->count, stored);
    QCOMPARE(schedule->repeat, days);
    QCOMPARE(schedule->action, QStringLiteral("2"));
    QCOMPARE(schedule->enable, true);
    // No other farm was picked in the controller, so the schedule belongs to the current one.
    QCOMPARE(schedule->placeId, places()->currentPlaceId());
    QCOMPARE(schedule->id->size(), 32);
}

void TestScheduleSettings::repeatText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("every day, English") << "en" << kAllDays << "Every day";
    QTest::newRow("every day, Chinese") << "zh" << kAllDays << QStringLiteral(u"每天");
    QTest::newRow("three days") << "en" << QStringList{"1", "3", "5"} << "Mon, Wed, Fri";
    // Days are listed as stored, not sorted: 7 before 1 gives "Sun, Mon".
    QTest::newRow("stored order kept") << "en" << QStringList{"7", "1"} << "Sun, Mon";
    QTest::newRow("none") << "en" << QStringList{} << "";
}

void TestScheduleSettings::repeatText()
{
    QFETCH(QString, language);
    QFETCH(QStringList, days);
    QFETCH(QString, text);
    // showRepeatValue() is static and takes no language, so the shared translator has to be
    // switched first.
    Translator::instance().setLanguage(language);
    QCOMPARE(PcSettingController::showRepeatValue(days), text);
}

void TestScheduleSettings::addGuard_data()
{
    QTest::addColumn<bool>("autoScan");
    QTest::addColumn<int>("ageMs"); // -1: no record; -2: a record without updateAt
    QTest::addColumn<QString>("message");
    // Matches the interval of 5 set in addGuard(): 5 * 60000 = 300000 ms. That age is still
    // accepted, 300001 ms is not.
    const qint64 fiveMinutes = 5 * 60000;
    QTest::newRow("auto scan off") << false << 0 << QStringLiteral(u"请确保已开启自动扫描功能");
    QTest::newRow("no record") << true << -1 << QStringLiteral(u"请重新扫描之后在尝试设置");
    QTest::newRow("record without time") << true << -2 << "";
    QTest::newRow("just stored") << true << 0 << "";
    QTest::newRow("exactly one interval old") << true << int(fiveMinutes) << "";
    QTest::newRow("one millisecond older") << true << int(fiveMinutes + 1) << QStringLiteral(u"请重新扫描之后在尝试设置");
    // Only -1 and -2 are markers. This is a true age of minus one second, a record dated after
    // `now`, and it is refused.
    QTest::newRow("from the future") << true << -1000 << QStringLiteral(u"请重新扫描之后在尝试设置");
}

void TestScheduleSettings::addGuard()
{
    QFETCH(bool, autoScan);
    QFETCH(int, ageMs);
    QFETCH(QString, message);
    QVERIFY(places()->updateScanLoop(autoScan));
    QVERIFY(places()->changeAutoScan(5));
    // A fixed time handed to the check makes the limit exact to the millisecond. It lies an hour
    // ahead, so a check that used the real clock would see the "just stored" record in the future
    // and fail that row.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() + 3600000;
    // With -1 neither branch runs and the farm stays without records. The "auto scan off" row does
    // store a fresh record, so its refusal comes from the switch alone.
    if (ageMs == -2)
        storeOldestRecord(std::nullopt);
    else if (ageMs != -1)
        storeOldestRecord(now - ageMs);
    if (autoScan)
        QCOMPARE(m_controller->isTimeDifferenceWithinRange(now), message.isEmpty());
    // The guard itself reads the real clock: only its two refusals are checked through it.
    if (!autoScan || ageMs == -1) {
        QVERIFY(!m_controller->scheduleAddGuard());
        // The alert shows the message in the current language, so the expected text goes through
        // the translator as well.
        QCOMPARE(m_view.calls, QStringList{QStringLiteral(u"alert:提示/") + Translator::instance().translate(message)});
    }
}

void TestScheduleSettings::saveListsTheFarmAndStartsTheJob()
{
    Place other;
    other.id = QStringLiteral("other");
    other.placeName = QStringLiteral("Other");
    QVERIFY(places()->doAddPlace(other));
    // Changes the farm the controller works on, not the current farm of PlaceService; the two
    // lists compared below depend on that difference.
    m_controller->switchTmpPlace(QStringLiteral("other"));
    const auto schedule = m_controller->buildSchedule(QStringLiteral("1"), 8, 5, {QStringLiteral("1")}, "3");
    QVERIFY(schedule);
    QCOMPARE(schedule->placeId, QStringLiteral("other"));
    QVERIFY(m_controller->scheduleCheckAndSave(*schedule));

    QCOMPARE(m_controller->shownScheduleList(), QList<ScheduleModel>{*schedule});
    // The current farm gained nothing: the schedule went only to the one picked in the controller.
    QVERIFY(places()->currPlaceScheduleList().isEmpty());
    QCOMPARE(places()->scheduleCronList().size(), 1);
    // The job is keyed by the schedule's id, which links the two when the schedule is deleted.
    QCOMPARE(places()->scheduleCronList().first().key, *schedule->id);
    QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::scheduleSettingKey)->contains(*schedule->id));
    QCOMPARE(m_view.calls, (QStringList{QStringLiteral("loading"), QStringLiteral("closeSheet"),
                                        QStringLiteral("success:0"), QStringLiteral("dismiss:2000")}));
}

void TestScheduleSettings::saveWithoutAFarmOnlyWarns()
{
    // Leaves no farm selected. Building still works without one; it is the save that refuses.
    QVERIFY(places()->doDelPlace(*places()->currentPlace()));
    const auto schedule = m_controller->buildSchedule(QStringLiteral("1"), 0, 0, kAllDays, "1");
    QVERIFY(schedule);
    QVERIFY(!m_controller->scheduleCheckAndSave(*schedule));
    QCOMPARE(m_view.calls, QStringList{QStringLiteral(u"alert:注意/请先选择一个场地")});
    QVERIFY(places()->scheduleList().isEmpty());

    // No weekday chosen: the week alert, nothing built.
    m_view.calls.clear();
    // Unlike a missing farm, an empty weekday list is caught while building, and buildSchedule()
    // raises the alert itself.
    QVERIFY(!m_controller->buildSchedule(QStringLiteral("1"), 0, 0, {}, "1"));
    QCOMPARE(m_view.calls, QStringList{QStringLiteral(u"alert:提示/Please select week day")});
}

void TestScheduleSettings::deleteAsksFirstAndSwitchKeepsTheJob()
{
    const auto schedule = m_controller->buildSchedule(QStringLiteral("2"), 6, 30, kAllDays, "4");
    QVERIFY(m_controller->scheduleCheckAndSave(*schedule));

    // Switching off changes the stored flag but keeps the job registered. The local copy still
    // says enabled, and the deletion below works with it, so the match does not depend on that
    // flag.
    m_controller->doEnableSchedule(*schedule, false);
    QCOMPARE(places()->scheduleList().first().enable, false);
    QCOMPARE(places()->scheduleCronList().size(), 1);

    m_view.calls.clear();
    m_view.confirmAnswer = false;
    m_controller->doDelSchedule(*schedule);
    // The declined question leaves the schedule in place; the same call with a yes then removes
    // both it and its job.
    QCOMPARE(places()->scheduleList().size(), 1);
    m_view.confirmAnswer = true;
    m_controller->doDelSchedule(*schedule);
    QVERIFY(places()->scheduleList().isEmpty());
    QVERIFY(places()->scheduleCronList().isEmpty());
    QVERIFY(m_controller->shownScheduleList().isEmpty());
    QCOMPARE(m_view.calls.first(), QStringLiteral(u"confirm:确认删除调度器吗"));
    QVERIFY(m_view.calls.contains(QStringLiteral("success:0")));
}

void TestScheduleSettings::threadDelayIsStoredAtOnce()
{
    m_controller->changeThreadDelay(5.0);
    QCOMPARE(m_controller->threadDelay(), 5.0);
    // No separate save is needed, and the number is kept as text with its decimal: 5.0 becomes
    // "5.0", not "5".
    QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::threadDelayIntervalKey), QStringLiteral("5.0"));
}

// Runs without a GUI; the test slots are called through the meta-object code included below.
QTEST_GUILESS_MAIN(TestScheduleSettings)
#include "TestScheduleSettings.moc"
