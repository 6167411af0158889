/*
 * Drives the settings controller while its storage refuses writes, and checks what the operator is
 * told and what is kept. A folder in place of the preferences file makes the writes fail; the last
 * test blocks SQLite instead. Alerts are watched in two places: the fake view records those of the
 * panels as text in its call list, and the OperatorAlerts signal shows those of the preferences
 * store. Because the store alerts once per process, one test starts this program again for each of
 * its rows, so the same code runs both as parent and as child.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/ScanIpDao.h"
#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

#include <functional>

namespace {

using Add = std::function<bool(PcSettingController &)>;
using Act = std::function<void(PcSettingController &)>;
using Listed = std::function<bool(const PlaceService &)>;

const QString kFarmName = QStringLiteral("Write failure farm");
const QString kSegment = QStringLiteral("127.0.77.1-3");
// Looked for in the preferences file as the text 4321, so keep it in step with the schedule row
// that spells it out.
constexpr qint64 kScheduleCount = 4321;
// Stored before the file is blocked, so that the delete and switch rows have a segment to work on.
const QString kKeptSegment = QStringLiteral("127.0.78.1-2");
const QString kSecondFarmId = QStringLiteral("second-farm");
// Set in the process that runs one row of a test alone.
constexpr char kRowProcess[] = "DORVIK_TEST_ROW_PROCESS";

// The parent sets the variable for its child. Only its presence counts, not its value.
bool inRowProcess()
{
    return qEnvironmentVariableIsSet(kRowProcess);
}

// The lookup is dereferenced without a check, so a PlaceService must be registered before this is
// called.
PlaceService &places()
{
    return *ServiceRegistry::instance().find<PlaceService>();
}

QString preferencesFile()
{
    return HiCache::getInstance().fileName();
}

// A file that cannot be opened gives an empty array, which then fails the caller's search for the
// stored text.
QByteArray fileText()
{
    QFile file(preferencesFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The preferences cannot be written while a folder stands where the file belongs: that
// stops even the superuser, whom a read-only mode would not.
bool makeUnwritable()
{
    // mkdir fails while a file of that name exists, so the file must go first. The result of
    // remove is ignored because there may be no file yet; if one is left behind, mkdir returns
    // false.
    QFile::remove(preferencesFile());
    return QDir().mkdir(preferencesFile());
}

// Built anew on each call with the same id, so the delete row can pass a farm equal to the one
// stored earlier.
Place secondFarm()
{
    Place farm;
    farm.id = kSecondFarmId;
    farm.placeName = QStringLiteral("Second farm");
    return farm;
}

// Belongs to the farm that is current at the time of the call. The add rows use it as a template
// and change its id.
ScheduleModel keptSchedule()
{
    ScheduleModel schedule;
    schedule.id = QStringLiteral("kept-schedule");
    schedule.placeId = places().currentPlaceId();
    schedule.action = QStringLiteral("1");
    schedule.time = QStringLiteral("06:15");
    schedule.repeat = QStringList{QStringLiteral("2")};
    schedule.count = 3;
    schedule.enable = true;
    // Holds the same moment as the fields above: minute 15, hour 6, day 2. Change them together.
    schedule.scheduleCode = QStringLiteral("15 6 * * 2");
    return schedule;
}

} // namespace

// Makes the function types known to Qt's meta-type system, so that they can be columns of test
// data. The macro specialises a Qt template and must therefore stand outside the namespace above.
Q_DECLARE_METATYPE(Add)
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Listed)

// What the settings panels' adds do while the preferences cannot be written, and once they
// can again, in the same run.
class TestSettingsWriteFailures : public QObject
{
    Q_OBJECT

private slots:
    // A row's process has a profile of its own.
    void initTestCase()
    {
        // The parent is still running while it waits for a row's process, so the two must not work
        // on the same preferences file.
        QVERIFY(SettingsTestServices::prepareProcess(inRowProcess() ? QStringLiteral("settings_write_failures_row")
                                                                    : QStringLiteral("settings_write_failures")));
    }

    // Runs before each data row as well, so a row starts with a new view and controller. The view
    // is attached before onInit, so that the controller has a screen from its first step.
    void init()
    {
        QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::triggerSettingKey, PrefKeys::scheduleSettingKey,
                                  PrefKeys::poolSettingKey}));
        m_view = FakeSettingView();
        m_controller = std::make_unique<PcSettingController>();
        m_controller->setView(&m_view);
        m_controller->onInit();
    }

    // Runs after a failed check too, which is why the folder is removed here and not at the end of
    // a test. rmdir just returns false when the test has already removed the folder. The
    // controller is destroyed while the services still run.
    void cleanup()
    {
        QDir().rmdir(preferencesFile());
        m_controller.reset();
        m_services.stop();
    }

    // A panel's refusal is the one alert the operator gets, in the interface language: the
    // preferences store raises none of its own beside it. The store raises its alert once a
    // run, so each row runs in a process of its own, where a missing guard cannot hide
    // behind an alert an earlier row used up.
    void refusalIsTheOnlyAlert_data()
    {
        // A row holds the action, the interface language and the start of the message; the test
        // itself adds the part about the preferences file.
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        const QString settingEn = QStringLiteral("The setting was not saved: ");
        const QString settingZh = u"设置未保存: "_qs;
        // The adds whose wording is checked in both languages.
        const Act addPool = [](PcSettingController &c) {
            // Gives each of the six fields some text, so that no empty field can be the reason for
            // the refusal.
            for (TextFieldController *field : {&c.poolNameController(), &c.poolWorkerController(), &c.pool1Controller(),
                                               &c.pool2Controller(), &c.pool3Controller(), &c.poolPasswordController()})
                field->setText(QStringLiteral("x"));
            c.addPool();
        };
        const Act addFarm = [](PcSettingController &c) {
            c.placeNameController().setText(kFarmName);
            c.addPlace();
        };
        const Act addSegment = [](PcSettingController &c) {
            c.segmentController().setText(kSegment);
            c.doAddSegment();
        };
        const Act saveAdmin = [](PcSettingController &c) {
            c.adminUserController().setText(QStringLiteral("root"));
            c.adminPasswordController().setText(QStringLiteral("s3cret"));
            c.doSaveAdminAccount();
        };

        QTest::newRow("pool add, English") << addPool << "en" << "The pool preset was not saved: ";
        QTest::newRow("pool add, Chinese") << addPool << "zh" << u"矿池未保存: "_qs;
        // The lambda looks up the pool when it runs, not when the table is built. By then the test
        // has stored one, which first() needs, as it must not be called on an empty list.
        QTest::newRow("pool copy") << Act([](PcSettingController &c) { c.copyPool(places().poolList().first()); })
                                   << "en" << "The pool preset was not saved: ";
        QTest::newRow("pool delete") << Act([](PcSettingController &c) { c.delPool(places().poolList().first()); })
                                     << "zh" << u"矿池未删除: "_qs;
        QTest::newRow("farm add, English") << addFarm << "en" << "The farm was not saved: ";
        QTest::newRow("farm add, Chinese") << addFarm << "zh" << u"场地未保存: "_qs;
        QTest::newRow("current farm") << Act([](PcSettingController &c) { c.changeCurrentPlace(kSecondFarmId); })
                                      << "en" << "The current farm was not saved: ";
        QTest::newRow("farm delete") << Act([](PcSettingController &c) { c.delPlace(secondFarm()); })
                                     << "zh" << u"场地未删除: "_qs;
        QTest::newRow("segment add, English") << addSegment << "en" << "The segment was not saved: ";
        QTest::newRow("segment add, Chinese") << addSegment << "zh" << u"网段未保存: "_qs;
        QTest::newRow("segment delete") << Act([](PcSettingController &c) { c.doDelSegment(kKeptSegment); })
                                        << "en" << "The segment was not deleted: ";
        QTest::newRow("segment switch") << Act([](PcSettingController &c) { c.enableSegment(kKeptSegment, false); })
                                        << "zh" << settingZh;
        // Attribute 2 makes the add read the typed value. A new controller starts with attribute
        // 1, which reads a pool preset instead.
        QTest::newRow("trigger add") << Act([](PcSettingController &c) {
            c.changeTriggerValue(QStringLiteral("2"));
            c.triggerValueController().setText(QStringLiteral("61"));
            c.doAddTrigger();
        }) << "en" << "The trigger was not saved: ";
        // A deletion asks the view for confirmation first. No answer is set here, so the row
        // relies on the fake view saying yes by default.
        QTest::newRow("trigger delete") << Act([](PcSettingController &c) { c.doDelTrigger(places().triggerList().first()); })
                                        << "zh" << u"触发器未删除: "_qs;
        QTest::newRow("trigger switch")
            << Act([](PcSettingController &c) { c.doEnableTrigger(places().triggerList().first(), false); }) << "en"
            << settingEn;
        // Differs from the stored schedule in its id alone.
        QTest::newRow("schedule add") << Act([](PcSettingController &c) {
            ScheduleModel schedule = keptSchedule();
            schedule.id = QStringLiteral("added-schedule");
            c.scheduleCheckAndSave(schedule);
        }) << "en" << "The schedule was not saved: ";
        QTest::newRow("schedule delete")
            << Act([](PcSettingController &c) { c.doDelSchedule(places().scheduleList().first()); }) << "zh"
            << u"调度器未删除: "_qs;
        QTest::newRow("schedule switch")
            << Act([](PcSettingController &c) { c.doEnableSchedule(places().scheduleList().first(), false); }) << "en"
            << settingEn;
        QTest::newRow("thread delay") << Act([](PcSettingController &c) { c.changeThreadDelay(2); }) << "zh" << settingZh;
        QTest::newRow("auto scan interval") << Act([](PcSettingController &c) { c.changeAutoScan(30); }) << "en"
                                            << settingEn;
        QTest::newRow("auto scan switch") << Act([](PcSettingController &c) { c.switchAutoScanLoop(true); }) << "zh"
                                          << settingZh;
        QTest::newRow("thread count") << Act([](PcSettingController &c) { c.changeThreadCount(32); }) << "en" << settingEn;
        QTest::newRow("temperature unit") << Act([](PcSettingController &c) { c.changeTempUnit(2); }) << "zh"
                                          << settingZh;
        QTest::newRow("administrator account, English") << saveAdmin << "en" << "The administrator account was not saved: ";
        QTest::newRow("administrator account, Chinese") << saveAdmin << "zh" << u"管理员账户未保存: "_qs;
    }
    // Plays two parts. Without the marker variable it starts this program again for the current
    // row and judges the outcome; with it, it performs the row's action and checks the alerts.
    void refusalIsTheOnlyAlert()
    {
        if (!inRowProcess()) {
            QProcess row;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The child keeps the rest of the environment. Without the marker it would start a
            // child of its own, and so on without end.
            environment.insert(QString::fromLatin1(kRowProcess), QStringLiteral("1"));
            row.setProcessEnvironment(environment);
            // Joins the error output to the normal one, so that a failure below prints all the
            // child wrote.
            row.setProcessChannelMode(QProcess::MergedChannels);
            // The argument has the form function:tag, such as refusalIsTheOnlyAlert:pool copy,
            // which limits the child to that row. It is passed as a list entry, so the spaces and
            // commas in the tags need no quoting.
            row.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("refusalIsTheOnlyAlert:") + QString::fromUtf8(QTest::currentDataTag())});
            // The -1 lifts QProcess's own time limit. The result is false if the child could not
            // be started.
            QVERIFY(row.waitForFinished(-1));
            const QByteArray output = row.readAll();
            QVERIFY2(row.exitStatus() == QProcess::NormalExit && row.exitCode() == 0, output.constData());
            // An exit code of 0 is not enough, because a skipped test also ends with it. The PASS
            // line proves that the row ran to its end.
            QVERIFY2(output.contains("PASS   : TestSettingsWriteFailures::refusalIsTheOnlyAlert("), output.constData());
            return;
        }
        QFETCH(Act, act);
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        // The entries are stored while the file can still be written, so that the rows which copy,
        // delete or switch something find it in place.
        QVERIFY(places().addPool(PoolModel{QStringLiteral("pw-1"), QStringLiteral("kept"), QStringLiteral("w"),
                                           QStringLiteral("stratum+tcp://127.0.0.1:3331"),
                                           QStringLiteral("stratum+tcp://127.0.0.1:3332"),
                                           QStringLiteral("stratum+tcp://127.0.0.1:3333"), QStringLiteral("pw")}));
        QVERIFY(places().doAddPlace(secondFarm()));
        QVERIFY(places().addNetworkSegment(*places().currentPlace(), kKeptSegment, std::nullopt));
        TriggerModel trigger;
        trigger.id = QStringLiteral("kept-trigger");
        trigger.placeId = places().currentPlaceId();
        trigger.attribute = QStringLiteral("2");
        trigger.triggerCondition = QStringLiteral("1");
        trigger.triggerValue = QStringLiteral("70");
        trigger.enable = true;
        QVERIFY(places().addTrigger(trigger));
        QVERIFY(places().addSchedule(keptSchedule()));
        // Created after the set-up and before the file is blocked, so it counts just what the
        // refused write raises.
        QSignalSpy raised(&OperatorAlerts::instance(), &OperatorAlerts::raised);
        Translator::instance().setLanguage(language);
        QVERIFY(makeUnwritable());

        act(*m_controller);

        // The call list is not cleared after the set-up, so an alert raised there would fail the
        // count too.
        const QStringList alerts = m_view.calls.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 1);
        // The view records an alert as title/message. The title arrives as the Chinese source text
        // in both languages and only the message is translated: the English pool add must begin
        // with "alert:错误/The pool preset was not saved: preferences ".
        QVERIFY2(alerts.first().startsWith(u"alert:错误/"_qs + prefix + QStringLiteral("preferences ")),
                 qPrintable(alerts.first()));
        QVERIFY2(alerts.first().contains(QStringLiteral("cannot be written")), qPrintable(alerts.first()));
        // The store's alerts travel through this signal and not through the view, so the count
        // above would miss them.
        QCOMPARE(raised.size(), 0);
    }

    // A write no screen reports (the scan switch) is raised by the store itself, once, in the
    // interface language. The rows before ran in processes of their own.
    void unreportedWriteIsRaisedInTheInterfaceLanguage()
    {
        // The store's single alert must still be unused when this test starts. Test functions run
        // in the order of their declaration, so one that lets the store raise its alert in this
        // process must not be placed above.
        QSignalSpy raised(&OperatorAlerts::instance(), &OperatorAlerts::raised);
        QVERIFY(makeUnwritable());
        // Both writes must be refused, yet the second raises nothing more.
        QVERIFY(!places().updateScanLoop(true));
        QVERIFY(!places().updateScanLoop(false));
        QCOMPARE(raised.size(), 1);
        const QString alert = raised.first().first().toString();
        QVERIFY2(alert.startsWith(QStringLiteral("The settings cannot be saved: preferences ")), qPrintable(alert));
        QVERIFY2(alert.contains(QStringLiteral("cannot be written")), qPrintable(alert));
    }

    // A row holds the add, a question to the service whether the entry is in its list, and the
    // bytes that must appear in the preferences file after the second try.
    void failedAddReportsAndStoresNothing_data()
    {
        QTest::addColumn<Add>("add");
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<QByteArray>("storedText");

        QTest::newRow("farm") << Add([](PcSettingController &c) {
            c.placeNameController().setText(kFarmName);
            return c.addPlace();
        }) << Listed([](const PlaceService &s) {
            // A farm exists from the start, so an empty list is no test here and the new farm is
            // looked for by name.
            for (const Place &place : s.placeList()) {
                if (place.placeName == kFarmName)
                    return true;
            }
            return false;
        }) << kFarmName.toUtf8();
        QTest::newRow("segment") << Add([](PcSettingController &c) {
            c.segmentController().setText(kSegment);
            return c.doAddSegment();
        }) << Listed([](const PlaceService &s) { return !s.segmentList().isEmpty(); })
                                 << kSegment.toUtf8();
        // The raw string keeps its backslashes on purpose. The trigger list is stored as text
        // inside another quoted string, so its quotes stand escaped in the file; the schedule row
        // follows the same rule.
        QTest::newRow("trigger") << Add([](PcSettingController &c) {
            c.changeTriggerValue(QStringLiteral("2"));
            c.triggerValueController().setText(QStringLiteral("61"));
            return c.doAddTrigger();
        }) << Listed([](const PlaceService &s) { return !s.triggerList().isEmpty(); })
                                 << QByteArray(R"(\"triggerValue\":\"61\")");
        QTest::newRow("schedule") << Add([](PcSettingController &c) {
            ScheduleModel schedule = keptSchedule();
            schedule.id = QStringLiteral("write-failure-schedule");
            schedule.count = kScheduleCount;
            return c.scheduleCheckAndSave(schedule);
        }) << Listed([](const PlaceService &s) { return !s.scheduleList().isEmpty(); })
                                  << QByteArray(R"(\"count\":4321)");
    }

    // Refused: the panel tells why, shows no success mark and keeps its sheet; nothing is
    // stored, the segment's addresses neither. Once the file can be written, the same add
    // succeeds and reaches the file.
    void failedAddReportsAndStoresNothing()
    {
        QFETCH(Add, add);
        QFETCH(Listed, listed);
        QFETCH(QByteArray, storedText);
        QVERIFY(makeUnwritable());

        QVERIFY(!add(*m_controller));
        QVERIFY(!listed(places()));
        // Holds for all rows, as only the segment row adds addresses. A failed query would give -1
        // and not pass for an empty result.
        QCOMPARE(addressCount(), qint64(0));
        const QStringList alerts = m_view.calls.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().contains(QStringLiteral("cannot be written")), qPrintable(alerts.first()));
        QVERIFY(m_view.calls.filter(QStringLiteral("success:")).isEmpty());
        QVERIFY(!m_view.calls.contains(QStringLiteral("closeSheet")));

        // The folder is removed without restarting anything, so the second try meets whatever
        // state the refused one left behind. rmdir also fails if something was written inside the
        // folder.
        QVERIFY(QDir().rmdir(preferencesFile()));
        // Drops the alert of the first try, so that the checks below see the second one alone.
        m_view.calls.clear();
        // The lambda fills the fields again, so this does not show whether they kept their text
        // after the refusal.
        QVERIFY(add(*m_controller));
        QVERIFY(listed(places()));
        QVERIFY(m_view.calls.filter(QStringLiteral("alert:")).isEmpty());
        QCOMPARE(m_view.calls.filter(QStringLiteral("success:")).size(), 1);
        QVERIFY2(fileText().contains(storedText), fileText().constData());
        // The tag is a plain char pointer; the QByteArray makes this a comparison of text and not
        // of addresses.
        if (QTest::currentDataTag() == QByteArray("segment"))
            QCOMPARE(addressCount(), qint64(3));
    }

    // A database that refuses writes: adding or deleting a login tells why, with SQLite's
    // own words, and shows no success.
    void loginWriteOnAReadOnlyDatabaseIsShown()
    {
        // One login is stored while the database still takes writes; the last check expects to
        // find just this one.
        m_controller->usernameController().setText(QStringLiteral("operator"));
        m_controller->passwordController().setText(QStringLiteral("secret"));
        QVERIFY(m_controller->doAddLoginCredentials());
        QSqlQuery readOnly(m_services.database());
        QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only = ON")));

        m_view.calls.clear();
        m_controller->changeLoginCredentialsMachineTypeValue(QStringLiteral("2"));
        m_controller->usernameController().setText(QStringLiteral("root"));
        m_controller->passwordController().setText(QStringLiteral("secret"));
        QVERIFY(!m_controller->doAddLoginCredentials());
        m_controller->doDelLoginCredentials(QStringLiteral("1"));

        const QStringList alerts = m_view.calls.filter(QStringLiteral("alert:"));
        // One alert for the refused add and one for the refused delete.
        QCOMPARE(alerts.size(), 2);
        for (const QString &alert : alerts)
            QVERIFY2(alert.contains(QStringLiteral("attempt to write a readonly database")), qPrintable(alert));
        QVERIFY(m_view.calls.filter(QStringLiteral("success:")).isEmpty());
        QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only = OFF")));
        // The first login is still listed and the refused one was not added.
        QCOMPARE(m_controller->loginCredentialsList().size(), 1);
    }

private:
    // Reads the database itself and not the service's lists. An error becomes -1, which matches
    // neither the expected 0 nor 3.
    static qint64 addressCount()
    {
        return ServiceRegistry::instance().find<DbService>()->ipDao().selectCount(kSegment, places().currentPlaceId()).valueOr(-1);
    }

    SettingsTestServices m_services;
    std::unique_ptr<PcSettingController> m_controller;
    // The controller points to this object. Members are destroyed in reverse order, this one
    // first, so cleanup has to destroy the controller earlier.
    FakeSettingView m_view;
};

// Creates a QCoreApplication, which applicationFilePath needs to find the program for the child
// process.
QTEST_GUILESS_MAIN(TestSettingsWriteFailures)
#include "TestSettingsWriteFailures.moc"
