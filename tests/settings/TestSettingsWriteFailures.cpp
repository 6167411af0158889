#include <QDir>
#include <QFile>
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
using Listed = std::function<bool(const PlaceService &)>;

const QString kFarmName = QStringLiteral("Write failure farm");
const QString kSegment = QStringLiteral("127.0.77.1-3");
constexpr qint64 kScheduleCount = 4321;

PlaceService &places()
{
    return *ServiceRegistry::instance().find<PlaceService>();
}

QString preferencesFile()
{
    return HiCache::getInstance().fileName();
}

QByteArray fileText()
{
    QFile file(preferencesFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The preferences cannot be written while a folder stands where the file belongs: that
// stops even the superuser, whom a read-only mode would not.
bool makeUnwritable()
{
    QFile::remove(preferencesFile());
    return QDir().mkdir(preferencesFile());
}

} // namespace

Q_DECLARE_METATYPE(Add)
Q_DECLARE_METATYPE(Listed)

// What the settings panels' adds do while the preferences cannot be written, and once they
// can again, in the same run.
class TestSettingsWriteFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(SettingsTestServices::prepareProcess(QStringLiteral("settings_write_failures"))); }

    void init()
    {
        QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::triggerSettingKey, PrefKeys::scheduleSettingKey,
                                  PrefKeys::poolSettingKey}));
        m_view = FakeSettingView();
        m_controller = std::make_unique<PcSettingController>();
        m_controller->setView(&m_view);
        m_controller->onInit();
    }

    void cleanup()
    {
        QDir().rmdir(preferencesFile());
        m_controller.reset();
        m_services.stop();
    }

    // The pools panel's refusal is the one alert the operator gets, in the interface language:
    // the preferences store raises none of its own beside it. First of the tests, so no
    // earlier write failure of this run has used the store's one alert up.
    void poolRefusalIsTheOnlyAlert_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("add, English") << "add" << "en" << "The pool preset was not saved: ";
        QTest::newRow("add, Chinese") << "add" << "zh" << u"矿池未保存: "_qs;
        QTest::newRow("copy, English") << "copy" << "en" << "The pool preset was not saved: ";
        QTest::newRow("delete, Chinese") << "delete" << "zh" << u"矿池未删除: "_qs;
    }
    void poolRefusalIsTheOnlyAlert()
    {
        QFETCH(QString, road);
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        QVERIFY(places().addPool(PoolModel{QStringLiteral("pw-1"), QStringLiteral("kept"), QStringLiteral("w"),
                                           QStringLiteral("stratum+tcp://127.0.0.1:3331"),
                                           QStringLiteral("stratum+tcp://127.0.0.1:3332"),
                                           QStringLiteral("stratum+tcp://127.0.0.1:3333"), QStringLiteral("pw")}));
        QSignalSpy raised(&OperatorAlerts::instance(), &OperatorAlerts::raised);
        Translator::instance().setLanguage(language);
        QVERIFY(makeUnwritable());

        if (road == QLatin1String("add")) {
            for (TextFieldController *field : {&m_controller->poolNameController(), &m_controller->poolWorkerController(),
                                               &m_controller->pool1Controller(), &m_controller->pool2Controller(),
                                               &m_controller->pool3Controller(), &m_controller->poolPasswordController()})
                field->setText(QStringLiteral("x"));
            QVERIFY(!m_controller->addPool());
        } else if (road == QLatin1String("copy")) {
            QVERIFY(!m_controller->copyPool(places().poolList().first()));
        } else {
            m_controller->delPool(places().poolList().first());
        }
        Translator::instance().setLanguage(QStringLiteral("en"));

        QCOMPARE(places().poolList().size(), 1);
        const QStringList alerts = m_view.calls.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().startsWith(u"alert:错误/"_qs + prefix + QStringLiteral("preferences ")),
                 qPrintable(alerts.first()));
        QVERIFY2(alerts.first().contains(QStringLiteral("cannot be written")), qPrintable(alerts.first()));
        QCOMPARE(raised.size(), 0);
    }

    // A write no screen reports (the scan switch) is raised by the store itself, once, in the
    // interface language. Second of the tests: the one before raised nothing.
    void unreportedWriteIsRaisedInTheInterfaceLanguage()
    {
        QSignalSpy raised(&OperatorAlerts::instance(), &OperatorAlerts::raised);
        QVERIFY(makeUnwritable());
        QVERIFY(!places().updateScanLoop(true));
        QVERIFY(!places().updateScanLoop(false));
        QCOMPARE(raised.size(), 1);
        const QString alert = raised.first().first().toString();
        QVERIFY2(alert.startsWith(QStringLiteral("The settings cannot be saved: preferences ")), qPrintable(alert));
        QVERIFY2(alert.contains(QStringLiteral("cannot be written")), qPrintable(alert));
    }

    void failedAddReportsAndStoresNothing_data()
    {
        QTest::addColumn<Add>("add");
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<QByteArray>("storedText");

        QTest::newRow("farm") << Add([](PcSettingController &c) {
            c.placeNameController().setText(kFarmName);
            return c.addPlace();
        }) << Listed([](const PlaceService &s) {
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
        QTest::newRow("trigger") << Add([](PcSettingController &c) {
            c.changeTriggerValue(QStringLiteral("2"));
            c.triggerValueController().setText(QStringLiteral("61"));
            return c.doAddTrigger();
        }) << Listed([](const PlaceService &s) { return !s.triggerList().isEmpty(); })
                                 << QByteArray(R"(\"triggerValue\":\"61\")");
        QTest::newRow("schedule") << Add([](PcSettingController &c) {
            ScheduleModel schedule;
            schedule.id = QStringLiteral("write-failure-schedule");
            schedule.placeId = places().currentPlaceId();
            schedule.action = QStringLiteral("1");
            schedule.time = QStringLiteral("07:30");
            schedule.repeat = QStringList{QStringLiteral("1")};
            schedule.count = kScheduleCount;
            schedule.enable = true;
            schedule.scheduleCode = QStringLiteral("30 7 * * 1");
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
        QCOMPARE(addressCount(), qint64(0));
        const QStringList alerts = m_view.calls.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().contains(QStringLiteral("cannot be written")), qPrintable(alerts.first()));
        QVERIFY(m_view.calls.filter(QStringLiteral("success:")).isEmpty());
        QVERIFY(!m_view.calls.contains(QStringLiteral("closeSheet")));

        QVERIFY(QDir().rmdir(preferencesFile()));
        m_view.calls.clear();
        QVERIFY(add(*m_controller));
        QVERIFY(listed(places()));
        QVERIFY(m_view.calls.filter(QStringLiteral("alert:")).isEmpty());
        QCOMPARE(m_view.calls.filter(QStringLiteral("success:")).size(), 1);
        QVERIFY2(fileText().contains(storedText), fileText().constData());
        if (QTest::currentDataTag() == QByteArray("segment"))
            QCOMPARE(addressCount(), qint64(3));
    }

    // A database that refuses writes: adding or deleting a login tells why, with SQLite's
    // own words, and shows no success.
    void loginWriteOnAReadOnlyDatabaseIsShown()
    {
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
        QCOMPARE(alerts.size(), 2);
        for (const QString &alert : alerts)
            QVERIFY2(alert.contains(QStringLiteral("attempt to write a readonly database")), qPrintable(alert));
        QVERIFY(m_view.calls.filter(QStringLiteral("success:")).isEmpty());
        QVERIFY(readOnly.exec(QStringLiteral("PRAGMA query_only = OFF")));
        QCOMPARE(m_controller->loginCredentialsList().size(), 1);
    }

private:
    static qint64 addressCount()
    {
        return ServiceRegistry::instance().find<DbService>()->ipDao().selectCount(kSegment, places().currentPlaceId()).valueOr(-1);
    }

    SettingsTestServices m_services;
    std::unique_ptr<PcSettingController> m_controller;
    FakeSettingView m_view;
};

QTEST_GUILESS_MAIN(TestSettingsWriteFailures)
#include "TestSettingsWriteFailures.moc"
