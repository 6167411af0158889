/*
 * Drives the compact settings' controllers, view models and scan without a window, with scripted
 * dialogs giving the operator's answers. initTestCase opens one SQLite file and registers
 * DbService before PlaceService, which is built from its address DAO; cleanupTestCase takes them
 * down in reverse. Before a test or data row, init empties the machine and address tables and
 * makes new view models, but the settings document lives on, so farms of earlier tests are still
 * listed. The tests therefore work in farms and address blocks of their own, which they add
 * through the same controllers a user would reach. Scan tests put fake miners on loopback
 * addresses, start a scan and run the event loop until it has ended.
 */
#include "compact/CompactDialogView.h"
#include "compact/CompactScan.h"
#include "compact/HashrateDistribution.h"
#include "compact/HomeViewModel.h"
#include "compact/MiningPlaceConfigController.h"
#include "compact/ScanNetworkConfigController.h"
#include "compact/SettingViewModel.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/model/JsonMembers.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/helpers/HiUtils.h"
#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"
#include "core/util/Timeouts.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Answers every dialog as told and records what was shown.
class FakeDialogs : public CompactDialogView
{
public:
    // Unset means the dialog was cancelled; a set but empty text is an answer of its own, and the
    // farm tests try both.
    std::optional<QString> typed;  // the text-input dialog's answer
    bool confirmAnswer = true;
    QStringList alerts;            // "title|message"
    QStringList confirmations;     // the messages
    // Opened and closed are counted apart, so a dialog left open after a failure shows up as a
    // difference between the two.
    int progressShown = 0;
    int progressClosed = 0;
    TextCheck lastCheck;

    // The answer is called before this returns, so a test can look at the outcome directly after
    // _doAdd, without running the event loop.
    void askText(const QString &, const QString &, TextCheck check,
                 std::function<void(std::optional<QString>)> answer) override
    {
        lastCheck = check;
        // "确定" closes only an accepted text: a refused one counts as cancelled here.
        if (typed && check && check(*typed))
            return answer(std::nullopt);
        answer(typed);
    }
    // Keeps the message whether or not the answer is yes, then answers within the call, so a
    // confirmed deletion runs before this returns.
    void confirmDelete(const QString &message, std::function<void(bool)> answer) override
    {
        confirmations.append(message);
        answer(confirmAnswer);
    }
    // Title and message are joined so that one comparison covers both: a count dialog for 20
    // addresses is kept as "IP数量|20".
    void alert(const QString &title, const QString &message) override { alerts.append(title + u'|' + message); }
    void showLoadingDialog() override { ++progressShown; }
    void closeLoadingDialog() override { ++progressClosed; }
};

// The connection is a named one, not Qt's default, so a QSqlQuery in these tests has to be given
// database(); without it the query would go to the default connection, which is not set up here.
const QString kConnection = QStringLiteral("compact-settings");

// Looked up on each call instead of being kept, and usable only between initTestCase, which
// registers the service, and cleanupTestCase, which removes it.
PlaceService &places()
{
    return *PlaceService::to();
}

DbService &db()
{
    return *DbService::to();
}

// Gives another handle to the connection opened in initTestCase, not a second connection: a table
// dropped through it is gone for the services as well.
QSqlDatabase database()
{
    return QSqlDatabase::database(kConnection);
}

// Sets just the farm, address and DNA, which is enough for a record that is stored to be counted
// later.
MachineLogModel machine(const QString &placeId, const QString &ip, const QString &dna)
{
    MachineLogModel record;
    record.placeId = placeId;
    record.ip = ip;
    record.dna = dna;
    return record;
}

// A failed query gives -1, so it cannot pass for the 0 that the deletion tests expect.
qint64 addressCount(const QString &placeId, const QString &segment)
{
    // The DAO takes the segment before the farm, the other way round from this helper. Both are
    // strings, so a swap would still compile.
    return db().ipDao().selectCount(segment, placeId).valueOr(-1);
}

// As with the addresses, -1 stands for a failed query and 0 for a farm without records.
qint64 recordCount(const QString &placeId)
{
    return db().machineDao().selectCount(placeId).valueOr(-1);
}

// Decodes the settings text from the preference store instead of asking PlaceService, so a test
// can tell what was saved from what the service holds in memory. A missing or unreadable text
// yields a default model, not an error.
AppSettingModel storedDocument()
{
    const QString text = HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString());
    Result<AppSettingModel> document = AppSettingModel::decode(JsonMembers::parse(text));
    return document ? document.value() : AppSettingModel();
}

// A farm without a name still takes its place in the list, as an empty text.
QStringList storedFarmNames()
{
    QStringList names;
    for (const Place &place : storedDocument().placeList.value_or(QList<Place>()))
        names.append(place.placeName.value_or(QString()));
    return names;
}

// The first match wins and farms outlive the test that made them, so a name should be used once
// per run. With no match the result is a default Place, which is how the tests recognise a deleted
// farm.
Place farmNamed(const QString &name)
{
    for (const Place &place : places().placeList()) {
        if (place.placeName == name)
            return place;
    }
    return {};
}

// Keeps the order of the service's list, which the tests compare along with the texts.
QStringList segmentTexts()
{
    QStringList texts;
    for (const Segment &segment : places().segmentList())
        texts.append(segment.segment.value_or(QString()));
    return texts;
}

} // namespace

// The compact settings' farm and IP-range actions and the compact scan, headless, over the
// one farm settings document the farm service works on.
class TestCompactSettings : public QObject
{
    Q_OBJECT

private:
    // Built anew by init for each test function and data row, so a signal spy or a controller made
    // on it must not outlive that test.
    std::unique_ptr<SettingViewModel> m_model;
    std::unique_ptr<HomeViewModel> m_home;
    FakeDialogs m_dialogs;
    // The identifier of the farm that the default document starts with. Tests use it as the other
    // farm, whose records a scan has to leave alone.
    QString m_firstFarm;
    // The folder is deleted with this object, which happens after cleanupTestCase has closed the
    // database file in it.
    QTemporaryDir m_folder;

    // A farm of its own, made current, with no segment.
    QString freshCurrentFarm(const QString &name)
    {
        // Adds the farm through the dialog path, so the name stays behind in m_dialogs.typed until
        // the next caller sets it.
        MiningPlaceConfigController farms(*m_model, m_dialogs);
        m_dialogs.typed = name;
        farms._doAdd();
        // Adding hands back no identifier, so it is found by name. With a name used before, this
        // would pick the older farm.
        const QString id = farmNamed(name).id.value_or(QString());
        farms._onChangePlace(id);
        return id;
    }

    // Adds to the current farm, so freshCurrentFarm comes first. A text that the dialog's check
    // refuses ends as a cancelled dialog and adds nothing. Progress and alerts are counted in
    // m_dialogs, which a test resets if it counts its own steps only.
    void addSegment(const QString &segment)
    {
        ScanNetworkConfigController segments(*m_model, m_dialogs);
        m_dialogs.typed = segment;
        segments._doAdd();
    }

private slots:
    void initTestCase()
    {
        // Comes before any service or scan exists, so that none of them starts out with the long
        // waits.
        Timeouts::shortenForTests();
        // Both names are set before HiCache starts, so that preferences located by them are this
        // test's and not those of an installed program.
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_compact_settings"));
        QVERIFY(HiCache::preInit());
        // Every run starts from the default document: one current farm.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::settingKey));
        // In a folder of the test's own, never the one it is started from.
        QVERIFY(m_folder.isValid());
        const QString file = m_folder.filePath(QStringLiteral("compact-settings.db"));
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        connection.setDatabaseName(file);
        QVERIFY(connection.open());
        // Has to be registered first: PlaceService::init on the next line needs its address DAO.
        DbService *dbService = ServiceRegistry::instance().put(std::make_unique<DbService>(connection));
        ServiceRegistry::instance().put(PlaceService::init(dbService->ipDao()));
        m_firstFarm = places().currentPlaceId();
        QVERIFY(!m_firstFarm.isEmpty());
    }

    void cleanupTestCase()
    {
        // Workers may still be using the models and services, so they have to end, within ten
        // seconds, before anything below is destroyed.
        QVERIFY(FanOut::endAllWorkers(10000));
        m_model.reset();
        m_home.reset();
        // PlaceService was built from DbService's address DAO, so it goes first, and the
        // connection under both is closed last.
        ServiceRegistry::instance().remove<PlaceService>();
        ServiceRegistry::instance().remove<DbService>();
        database().close();
    }

    void init()
    {
        // Counts start from zero in each test. The farms and segments in the settings document
        // stay, so a segment listed there by an earlier test no longer has stored addresses.
        QSqlQuery(QStringLiteral("DELETE FROM tb_machine_log"), database());
        QSqlQuery(QStringLiteral("DELETE FROM tb_ip_parse"), database());
        m_model = std::make_unique<SettingViewModel>();
        m_model->onInit();
        m_home = std::make_unique<HomeViewModel>();
        // Assigning a new object clears the counters and lists and puts confirmAnswer back to
        // true.
        m_dialogs = FakeDialogs();
    }

    // Preferences that cannot be written (a folder where the file belongs): each farm and
    // segment write shows its one refusal, the segment's in the interface language, and the
    // store raises no alert beside them. First of the tests, so no write failure of this run
    // has used the store's one alert up: the first write without its guard raises it.
    void preferencesWriteRefusalIsTheOnlyAlert()
    {
        // The farm and its segment are stored while writing still works, so that the refused steps
        // below have something to switch off and delete.
        const QString farm = freshCurrentFarm(QStringLiteral("Unwritable"));
        addSegment(QStringLiteral("127.150.3.1-2"));
        const QString file = HiCache::getInstance().fileName();
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The whole file is kept in memory, since it is about to be removed to make room for the
        // folder.
        const QByteArray before = stored.readAll();
        stored.close();
        // A failing QVERIFY or QCOMPARE returns from the test at once, so the file is put back by
        // a guard. Later tests need preferences they can write. rmdir removes the folder because
        // it is empty.
        const auto restore = qScopeGuard([&] {
            QDir().rmdir(file);
            QFile back(file);
            if (back.open(QIODevice::WriteOnly))
                back.write(before);
        });
        // A folder under the file's own name makes opening it for writing fail, which file
        // permissions would not do for a privileged user.
        QVERIFY(QFile::remove(file) && QDir().mkdir(file));
        QSignalSpy raised(&OperatorAlerts::instance(), &OperatorAlerts::raised);
        m_dialogs = FakeDialogs();
        // The first refusal is produced in Chinese and the second in English. English then stays
        // set for the following tests, one of which compares an English message.
        Translator::instance().setLanguage(QStringLiteral("zh"));
        addSegment(QStringLiteral("127.150.3.5"));
        Translator::instance().setLanguage(QStringLiteral("en"));
        addSegment(QStringLiteral("127.150.3.6"));
        ScanNetworkConfigController segments(*m_model, m_dialogs);
        // Switching a segment off, deleting it, and adding, choosing and deleting a farm are the
        // other writes that have to be refused.
        segments.checkSegment(QStringLiteral("127.150.3.1-2"), false);
        segments._doDelSegment(QStringLiteral("127.150.3.1-2"));
        MiningPlaceConfigController farms(*m_model, m_dialogs);
        m_dialogs.typed = QStringLiteral("Not stored");
        farms._doAdd();
        farms._onChangePlace(m_firstFarm);
        farms._doDeletePlace(farmNamed(QStringLiteral("Unwritable")));

        // One alert per refused write: two segments added, one switched off, one deleted, then a
        // farm added, chosen and deleted, 2 + 1 + 1 + 3 = 7. An eighth would mean that a failure
        // was reported twice.
        QCOMPARE(m_dialogs.alerts.size(), 7);
        QVERIFY2(m_dialogs.alerts.at(0).startsWith(u"错误|网段未保存: preferences "_qs), qPrintable(m_dialogs.alerts.at(0)));
        QVERIFY2(m_dialogs.alerts.at(1).startsWith(u"错误|The segment was not saved: preferences "_qs),
                 qPrintable(m_dialogs.alerts.at(1)));
        for (const QString &alert : m_dialogs.alerts)
            QVERIFY2(alert.contains(QStringLiteral("cannot be written")), qPrintable(alert));
        QCOMPARE(raised.size(), 0);
        // The refused choice of the first farm must not stay behind in memory either: the service
        // still names the farm that was current before.
        QCOMPARE(places().currentPlaceId(), farm);
    }

    // A farm added on the compact side is in the farm service's list at once, and neither
    // the desktop console's next save nor its farm choice loses it or the usage mode.
    void compactAndDesktopEditOneDocument()
    {
        QSignalSpy changed(m_model.get(), &SettingViewModel::changed);
        MiningPlaceConfigController farms(*m_model, m_dialogs);
        m_dialogs.typed = QStringLiteral("Compact farm");
        farms._doAdd();
        // Asks the service, not the model, and finds the farm at the end of its list without any
        // reload.
        QCOMPARE(places().placeList().constLast().placeName, QStringLiteral("Compact farm"));
        QVERIFY(changed.count() > 0);
        m_model->changeUsageMode(1);

        // The desktop console adds a farm and chooses one: its saves keep both changes.
        QVERIFY(places().doAddPlace(Place{QStringLiteral("desktop-farm"), QStringLiteral("Desktop farm"), std::nullopt}));
        QVERIFY(places().changeCurrentPlace(m_firstFarm));
        // Read from the stored document: had the service saved a list it took before the compact
        // edit, this farm would be missing.
        QVERIFY(storedFarmNames().contains(QStringLiteral("Compact farm")));
        QVERIFY(storedFarmNames().contains(QStringLiteral("Desktop farm")));
        QCOMPARE(storedDocument().usageModel, 1);
        QCOMPARE(m_model->usageModel(), 1);

        // The compact side sees the desktop's farm; its own save keeps it.
        QCOMPARE(m_model->placeList().size(), places().placeList().size());
        // The same check in the other direction: a model that wrote back its own older copy of the
        // document would drop the desktop's farm here.
        m_model->changeUsageMode(0);
        QVERIFY(storedFarmNames().contains(QStringLiteral("Desktop farm")));
        // An empty name, or a cancelled dialog, adds nothing.
        const qsizetype farmCount = places().placeList().size();
        m_dialogs.typed = QString();
        farms._doAdd();
        m_dialogs.typed.reset();
        farms._doAdd();
        QCOMPARE(places().placeList().size(), farmCount);
    }

    void newFarmHasAHexIdentifierAndTheNameAsTyped()
    {
        // The name is kept as typed, with its blanks on both sides, and the missing description
        // stays unset instead of becoming an empty text.
        const Place place = MiningPlaceConfigController::newPlace(QStringLiteral("  spaced "));
        QCOMPARE(place.placeName, QStringLiteral("  spaced "));
        QVERIFY(!place.placeDesc);
        // Anchoring makes the pattern cover the whole identifier; otherwise a longer text with 32
        // hex digits somewhere in it would match too.
        QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern("[0-9a-f]{32}")).match(*place.id).hasMatch());
    }

    // Deleting a farm removes its addresses, triggers and schedules, as the desktop
    // console's deletion does, after a confirmation, with the progress dialog closed.
    void deletingAFarmRemovesEverythingOfIt()
    {
        const QString doomed = freshCurrentFarm(QStringLiteral("Doomed"));
        addSegment(QStringLiteral("127.150.3.1-5"));
        // Shows that the five addresses .1 to .5 were stored, so that the 0 after the deletion
        // means something.
        QCOMPARE(addressCount(doomed, QStringLiteral("127.150.3.1-5")), 5);
        QVERIFY(places().addTrigger(TriggerModel{QStringLiteral("t-doomed"), doomed, QStringLiteral("2"),
                                                 QStringLiteral("40"), QStringLiteral("1"), true}));
        ScheduleModel schedule;
        schedule.id = QStringLiteral("s-doomed");
        schedule.placeId = doomed;
        schedule.action = QStringLiteral("1");
        schedule.time = QStringLiteral("07:30");
        // The cron form of the time above: minute 30, hour 7, any day.
        schedule.scheduleCode = QStringLiteral("30 7 * * *");
        schedule.enable = true;
        QVERIFY(places().addSchedule(schedule));

        MiningPlaceConfigController farms(*m_model, m_dialogs);
        // Adding the segment has already opened a progress dialog, so the counts are reset to
        // cover the deletion alone.
        m_dialogs = FakeDialogs();
        // First a refused confirmation: the farm has to stay, and no progress dialog may open
        // before the answer is yes.
        m_dialogs.confirmAnswer = false;
        farms._doDeletePlace(farmNamed(QStringLiteral("Doomed")));
        QVERIFY(!farmNamed(QStringLiteral("Doomed")).id.value_or(QString()).isEmpty());
        QCOMPARE(m_dialogs.progressShown, 0);

        QSignalSpy updated(m_model.get(), &SettingViewModel::updated);
        m_dialogs.confirmAnswer = true;
        farms._doDeletePlace(farmNamed(QStringLiteral("Doomed")));
        QCOMPARE(m_dialogs.confirmations.last(), QStringLiteral(u"删除场地后,对应的扫描网段也将会被删除"));
        QCOMPARE(m_dialogs.progressShown, 1);
        QCOMPARE(m_dialogs.progressClosed, 1);
        QVERIFY(m_dialogs.alerts.isEmpty());
        QVERIFY(farmNamed(QStringLiteral("Doomed")).id.value_or(QString()).isEmpty());
        // The farm's entry itself must be gone from the map, not just be left without segments.
        QVERIFY(!storedDocument().networkSegmentMap->contains(doomed));
        QCOMPARE(addressCount(doomed, QStringLiteral("127.150.3.1-5")), 0);
        QVERIFY(places().getTriggerListByPlaceId(doomed).isEmpty());
        QVERIFY(places().getScheduleListByPlaceId(doomed).isEmpty());
        // It was current: no farm is current now.
        QVERIFY(!m_model->currentPlace());
        // The first argument of the signal lists the page parts to refresh; the last one sent
        // names the current farm's part alone.
        QCOMPARE(updated.last().first().toStringList(), QStringList{SettingViewModel::settingPageCurrentPlaceId});

        // Deleting a farm that is not current keeps the current one.
        const QString kept = freshCurrentFarm(QStringLiteral("Kept"));
        // Making this farm also makes it the current one, so the first has to be chosen again
        // before this one is deleted.
        const QString other = freshCurrentFarm(QStringLiteral("Other"));
        farms._onChangePlace(kept);
        farms._doDeletePlace(farmNamed(QStringLiteral("Other")));
        QCOMPARE(m_model->currentPlaceId(), kept);
        QVERIFY(farmNamed(QStringLiteral("Other")).id.value_or(QString()) != other);
    }

    // A failing store still closes the progress dialog, and says what failed.
    void progressClosesWhenTheStoreFails()
    {
        const QString farm = freshCurrentFarm(QStringLiteral("Failing store"));
        // Without its table the address DAO fails, while the settings document can still be
        // written. That is the case in which a segment could end up listed without addresses.
        QSqlQuery(QStringLiteral("DROP TABLE tb_ip_parse"), database());
        addSegment(QStringLiteral("127.150.4.1-3"));
        MiningPlaceConfigController farms(*m_model, m_dialogs);
        farms._doDeletePlace(farmNamed(QStringLiteral("Failing store")));
        // Constructed for its effect on the database: the tests that follow store addresses again
        // and need the dropped table back.
        ScanIpDao restored(database());

        // Two operations reached the store, the added segment and the farm's deletion. Each has to
        // close its progress dialog and give one alert.
        QCOMPARE(m_dialogs.progressShown, 2);
        QCOMPARE(m_dialogs.progressClosed, 2);
        QCOMPARE(m_dialogs.alerts.size(), 2);
        QVERIFY(m_dialogs.alerts.first().startsWith(QStringLiteral(u"错误|The segment was not saved: ")));
        // Nothing half done: no segment without addresses, the farm still whole.
        QVERIFY(segmentTexts().isEmpty());
        // The addresses could not be removed, so the farm must still be listed under the same
        // identifier.
        QCOMPARE(farmNamed(QStringLiteral("Failing store")).id, farm);
    }

    void checkSegment_data()
    {
        // The row names become part of farm names in the test, so they have to differ from each
        // other.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString format = HiUtils::segmentErrorKey;
        QTest::newRow("empty") << QString() << QStringLiteral(u"请输入网段");
        QTest::newRow("duplicate") << QStringLiteral("127.150.5.1-20") << QStringLiteral(u"网段已存在");
        // The text is not trimmed before it is checked: the leading blank makes it a format error,
        // where a trimmed text would have been reported as a duplicate.
        QTest::newRow("blank before a duplicate") << QStringLiteral(" 127.150.5.1-20") << format;
        QTest::newRow("three parts") << QStringLiteral("127.150.5") << format;
        QTest::newRow("octet above 255") << QStringLiteral("127.150.5.256") << format;
        QTest::newRow("reversed last part") << QStringLiteral("127.150.5.9-1") << format;
        QTest::newRow("reversed third part") << QStringLiteral("127.150.2-1.5") << format;
        QTest::newRow("single address") << QStringLiteral("127.150.5.1") << QString();
        QTest::newRow("last-part range") << QStringLiteral("127.150.6.1-20") << QString();
        // Both of the last two parts may be ranges at once, here two third parts with 256
        // addresses each.
        QTest::newRow("two ranges") << QStringLiteral("127.150.1-2.0-255") << QString();
        QTest::newRow("third-part range") << QStringLiteral("127.150.1-2.5") << QString();
    }

    void checkSegment()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        // A farm per row, holding the one segment that the duplicate row runs into.
        freshCurrentFarm(QStringLiteral("Checked ") + tag);
        addSegment(QStringLiteral("127.150.5.1-20"));
        ScanNetworkConfigController segments(*m_model, m_dialogs);
        // An accepted text gives no message, which value_or turns into the empty text of the rows
        // that pass.
        QCOMPARE(segments._checkSegment(text).value_or(QString()), message);
        // The same text in another farm is no duplicate.
        freshCurrentFarm(QStringLiteral("Elsewhere ") + tag);
        QCOMPARE(segments._checkSegment(QStringLiteral("127.150.5.1-20")), std::nullopt);
    }

    // Adding stores the expanded addresses, the count dialog shows them, switching a segment
    // off keeps them, and deleting removes that segment's addresses only.
    void segmentsAddCountSwitchAndDelete()
    {
        const QString farm = freshCurrentFarm(QStringLiteral("Segments"));
        QSignalSpy updated(m_model.get(), &SettingViewModel::updated);
        addSegment(QStringLiteral("127.150.7.1-20"));
        addSegment(QStringLiteral("127.150.8-9.5"));
        // A refused text adds nothing.
        addSegment(QStringLiteral("127.150.7.9-1"));
        QCOMPARE(segmentTexts(), (QStringList{QStringLiteral("127.150.7.1-20"), QStringLiteral("127.150.8-9.5")}));
        // Three texts were typed but two dialogs opened: the reversed range was refused before any
        // work began.
        QCOMPARE(m_dialogs.progressShown, 2);
        QCOMPARE(m_dialogs.progressClosed, 2);
        QVERIFY(updated.count() >= 2);
        QCOMPARE(updated.last().first().toStringList(), QStringList{SettingViewModel::networkSegmentListId});
        const std::optional<NetworkSegment> group = m_model->getCurrentSegment();
        QVERIFY(group);
        QVERIFY(!group->segmentList->first().desc);
        QVERIFY(group->segmentList->first().enable.value_or(false));

        ScanNetworkConfigController segments(*m_model, m_dialogs);
        // Pressing a segment shows its count in an alert, so the numbers are read from
        // m_dialogs.alerts, in the order pressed.
        segments.pressSegment(QStringLiteral("127.150.7.1-20"));
        segments.pressSegment(QStringLiteral("127.150.8-9.5"));
        QCOMPARE(m_dialogs.alerts, (QStringList{QStringLiteral(u"IP数量|20"), QStringLiteral(u"IP数量|2")}));

        // Switching off takes the segment out of the enabled list, yet its 20 addresses stay
        // stored, so switching it on again needs no new expansion.
        segments.checkSegment(QStringLiteral("127.150.7.1-20"), false);
        QCOMPARE(m_model->getCurrentEnableSegment(), QStringList{QStringLiteral("127.150.8-9.5")});
        QCOMPARE(addressCount(farm, QStringLiteral("127.150.7.1-20")), 20);
        segments.checkSegment(QStringLiteral("127.150.7.1-20"), true);
        QCOMPARE(m_model->getCurrentEnableSegment().size(), 2);

        segments._doDelSegment(QStringLiteral("127.150.7.1-20"));
        QCOMPARE(m_dialogs.confirmations.last(), QStringLiteral(u"确认删除网段吗"));
        QCOMPARE(segmentTexts(), QStringList{QStringLiteral("127.150.8-9.5")});
        QCOMPARE(addressCount(farm, QStringLiteral("127.150.7.1-20")), 0);
        // The neighbouring segment belongs to the same farm, so a deletion by farm alone would
        // have taken its two addresses as well.
        QCOMPARE(addressCount(farm, QStringLiteral("127.150.8-9.5")), 2);
        QCOMPARE(m_dialogs.progressShown, m_dialogs.progressClosed);
    }

    // The compact scan stores what answers as the scanned farm's records and leaves the
    // records of every other farm.
    void scanStoresTheFarmsMinersAndLeavesOtherFarms()
    {
        FakeFarm farm;
        // Five miners from the base address on, at .1 to .5.
        QVERIFY2(farm.start({.tarsio = 3, .antminer = 2, .base = QStringLiteral("127.150.10.1")}), qPrintable(farm.error()));
        const MachineLogModel other = machine(m_firstFarm, QStringLiteral("127.150.99.1"), QStringLiteral("other"));
        QVERIFY(db().machineDao().saveBatchMachineLog({other}));

        const QString scanned = freshCurrentFarm(QStringLiteral("Scanned"));
        // Two addresses nobody answers on, and one segment inside another.
        addSegment(QStringLiteral("127.150.10.1-7"));
        // This address is already in the segment above, and its miner must still end up as one
        // record: five are expected below, not six.
        addSegment(QStringLiteral("127.150.10.2"));
        QSignalSpy scanning(m_model.get(), &SettingViewModel::scanningChanged);
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        QVERIFY(m_model->isScanning());
        // A second request during a scan is turned away and does not disturb the running one: the
        // signal count below stays at two, one for the start and one for the end.
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Busy);
        // The macro runs the event loop while it waits, which is what lets the scan's results
        // arrive on this thread.
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isScanning(), 20000);
        QCOMPARE(scanning.count(), 2);

        QCOMPARE(recordCount(scanned), qint64(farm.size()));
        QCOMPARE(recordCount(m_firstFarm), 1);
        // Both families are told apart.
        const QList<MachineLogModel> records =
            db().machineDao().getMachineLogList(scanned, 1, 20).valueOr({});
        // A set keeps one entry per machine type, so its size tells whether the two kinds of miner
        // were recognised as different.
        QSet<QString> families;
        for (const MachineLogModel &record : records)
            families.insert(record.machineType.value_or(QString()));
        QCOMPARE(families.size(), 2);
        // The home list shows the scanned farm.
        QCOMPARE(m_home->machineList().size(), farm.size());

        // A second scan replaces the farm's records instead of adding to them.
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isScanning(), 20000);
        QCOMPARE(recordCount(scanned), qint64(farm.size()));
        QCOMPARE(recordCount(m_firstFarm), 1);
    }

    // Slow miners in one shard: the home list shows what answered while the shard still
    // runs, and at the end each miner once.
    void scanShowsSlowMinersAsTheyAnswer()
    {
        FakeFarm farm;
        QVERIFY2(farm.start({.tarsio = 2, .antminer = 2, .base = QStringLiteral("127.150.40.1")}), qPrintable(farm.error()));
        FakeMinerBehaviour slow;
        // Half of the batch wait is slow enough for a partly filled list to be seen, and still
        // short enough for the miners to answer in time.
        slow.delayMs = Timeouts::current().scanBatchWaitMs / 2;
        farm.setBehaviourAll(slow);
        const int threads = PlaceService::defaultThreadCount();
        // With one scan thread the four miners fall into a single shard and cannot be spread over
        // several. The guard below sets the default count again, also when a check fails.
        QVERIFY(places().changeAutoScanThreadCount(1));
        const auto restore = qScopeGuard([&] { QVERIFY(places().changeAutoScanThreadCount(threads)); });
        const QString scanned = freshCurrentFarm(QStringLiteral("Slow"));
        addSegment(QStringLiteral("127.150.40.1-4"));

        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        qsizetype shownWhileAsking = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A miner with an empty journal has not been asked yet, so the scan cannot be near
                // its end.
                bool unasked = false;
                for (int i = 0; i < farm.size(); ++i)
                    unasked = unasked || farm.journal(i).isEmpty();
                // Only a list seen while the scan runs and a miner is still unasked counts; a list
                // filled in one go at the end would leave this at 0.
                if (m_model->isScanning() && unasked)
                    shownWhileAsking = std::max(shownWhileAsking, m_home->machineList().size());
                return !m_model->isScanning();
            },
            20000));

        QVERIFY(shownWhileAsking > 0);
        // Showing results early must not add a miner twice: four records and four rows at the end.
        QCOMPARE(recordCount(scanned), qint64(farm.size()));
        QCOMPARE(m_home->machineList().size(), farm.size());
    }

    // Miners without an identity are stored one record each, scan after scan: Antminers whose
    // stats carry no "sn", and the maker's small units, which all report a DNA of zeros.
    void scanKeepsEveryMinerWithoutAnIdentity_data()
    {
        QTest::addColumn<int>("tarsio");
        QTest::addColumn<int>("antminer");
        QTest::addColumn<QString>("dna"); // every miner's but the first
        QTest::addColumn<QString>("base");
        QTest::newRow("Antminers without a serial number") << 1 << 3 << QString() << QStringLiteral("127.150.30.1");
        // Two of the three miners share one DNA. Records told apart by DNA alone would come to two
        // instead of three.
        QTest::newRow("maker's miners with a DNA of zeros")
            << 3 << 0 << QStringLiteral("0000000000000000") << QStringLiteral("127.150.31.1");
    }
    void scanKeepsEveryMinerWithoutAnIdentity()
    {
        QFETCH(int, tarsio);
        QFETCH(int, antminer);
        QFETCH(QString, dna);
        QFETCH(QString, base);
        FakeFarm farm;
        QVERIFY2(farm.start({.tarsio = tarsio, .antminer = antminer, .base = base}), qPrintable(farm.error()));
        // Starts at 1, so the first miner keeps its identity and is scanned beside those that have
        // none.
        for (int i = 1; i < farm.size(); ++i) {
            FakeMinerState state = farm.state(i);
            state.dna = dna;
            farm.setState(i, state);
        }
        const QString scanned = freshCurrentFarm(QString::fromLatin1(QTest::currentDataTag()));
        addSegment(base + QStringLiteral("-") + QString::number(farm.size()));
        // The second round shows that the earlier records are replaced although no identity links
        // them to the new ones: the count stays at the farm's size.
        for (int scan = 0; scan < 2; ++scan) {
            QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
            QTRY_VERIFY_WITH_TIMEOUT(!m_model->isScanning(), 20000);
            QCOMPARE(recordCount(scanned), qint64(farm.size()));
        }
        // Counting distinct addresses also catches a list of the right length in which one miner
        // stands twice and another is missing.
        QSet<QString> addresses;
        for (const MachineLogModel &record : m_home->machineList())
            addresses.insert(record.ip.value_or(QString()));
        QCOMPARE(addresses.size(), farm.size());
    }

    // Antminers whose firmware answers in the classic shape, and a maker's miner on older
    // firmware without a real-time rate, next to two readable miners: the two are stored, and
    // the scan's end has one notice of the three for the page, in the interface language.
    void scanEndsWithANoticeOfUnreadableReplies_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("English")
            << "en"
            << QStringLiteral("Miners that answered but could not be read: 3 (127.150.32.3, 127.150.32.4, 127.150.32.5).\n"
                              "Antminer: its firmware does not answer the statistics command in the form this program reads.\n"
                              "Tarsio: the statistics reply carries no hash rate.\n"
                              "The reason for each miner is in the program log (app.log).");
        QTest::newRow("Chinese")
            << "zh"
            << QStringLiteral(u"已应答但回复无法读取的矿机: 3 台 (127.150.32.3, 127.150.32.4, 127.150.32.5)。\n"
                              u"蚂蚁矿机: 其固件对统计命令的回复不是本程序能读取的格式。\n"
                              u"Tarsio: 统计回复中没有算力。\n"
                              u"每台矿机的原因见程序日志 (app.log)。");
    }
    void scanEndsWithANoticeOfUnreadableReplies()
    {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        FakeFarm farm;
        QVERIFY2(farm.start({.tarsio = 3, .antminer = 2, .base = QStringLiteral("127.150.32.1")}), qPrintable(farm.error()));
        // Copies of the three states before they are changed, put back later for the scan that can
        // read every answer.
        const QList<FakeMinerState> readable{farm.state(2), farm.state(3), farm.state(4)};
        // Index 2 is the last of the three miners of the first kind, at .3. Indexes 3 and 4 are
        // the two of the other kind, at .4 and .5, which gives the addresses in the expected
        // notice.
        FakeMinerState older = farm.state(2);
        older.noRealtimeRate = true;
        farm.setState(2, older);
        for (int i : {3, 4}) {
            FakeMinerState classic = farm.state(i);
            classic.classicApi = true;
            farm.setState(i, classic);
        }
        const QString scanned = freshCurrentFarm(QStringLiteral("Classic ") + language);
        addSegment(QStringLiteral("127.150.32.1-5"));
        // Set before the scan starts, so that the notice is worded in the row's language whenever
        // the scan puts it together.
        Translator::instance().setLanguage(language);
        QSignalSpy ready(&m_model->compactScan(), &CompactScan::noticeReady);

        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isScanning(), 20000);
        // Back to English before the comparisons, since a failed one returns and would leave the
        // row's language to later tests.
        Translator::instance().setLanguage(QStringLiteral("en"));

        QCOMPARE(recordCount(scanned), 2);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(m_model->compactScan().takeNotice(), notice);
        // Taking the notice also clears it, so a page that asks twice shows it once.
        QCOMPARE(m_model->compactScan().takeNotice(), QString());

        // A scan that reads every answer has nothing to say.
        for (int i = 0; i < readable.size(); ++i)
            farm.setState(2 + i, readable.at(i));
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isScanning(), 20000);
        QCOMPARE(recordCount(scanned), 5);
        // Still the one signal of the first scan: a scan without unreadable replies does not
        // announce an empty notice.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(m_model->compactScan().takeNotice(), QString());
    }

    // The report over what a scan stored: the miners report GH/s, the records hold TH/s.
    void reportOfAScan_data()
    {
        QTest::addColumn<int>("block");                // the farm's third octet
        QTest::addColumn<QList<double>>("gigahashes"); // per miner, the maker's first
        QTest::addColumn<QStringList>("legend");
        QTest::addColumn<QStringList>("percents");
        // In TH/s these are 0, 50, 100 and 150. Zero has a range of its own, 50 falls below 100,
        // 100 opens the third range and 150 the last, so a lower bound belongs to its range and an
        // upper one does not.
        QTest::newRow("four records") << 20 << QList<double>{0, 50000, 100000, 150000}
                                      << QStringList{"0", "0 - 100.0", "100.0 - 150.0", ">= 150.0"}
                                      << QStringList{"25.0%", "25.0%", "25.0%", "25.0%"};
        // With a single rate the bounds coincide at 95.4. The ranges between them stay empty and
        // the record falls in the last one.
        QTest::newRow("one record") << 21 << QList<double>{95400} << QStringList{"0", "0 - 95.4", "95.4 - 95.4", ">= 95.4"}
                                    << QStringList{"0.0%", "0.0%", "0.0%", "100.0%"};
        // 40 GH/s is 0.04 TH/s, which one decimal would show as 0.0, so it is counted with the
        // zeros: one record of two, 50.0%.
        QTest::newRow("below 0.05 TH/s counts as zero")
            << 22 << QList<double>{100000, 40} << QStringList{"0", "0 - 100.0", "100.0 - 100.0", ">= 100.0"}
            << QStringList{"50.0%", "0.0%", "0.0%", "50.0%"};
    }
    void reportOfAScan()
    {
        QFETCH(int, block);
        QFETCH(QList<double>, gigahashes);
        QFETCH(QStringList, legend);
        QFETCH(QStringList, percents);
        const int count = int(gigahashes.size());
        // Each row has a third octet of its own, so no two rows put their miners on the same
        // addresses.
        const QString prefix = QStringLiteral("127.150.%1.").arg(block);
        FakeFarm farm;
        // Splits the miners between the two kinds, with an odd one going to the second: 4 gives 2
        // and 2, while 1 gives 0 and 1.
        QVERIFY2(farm.start({.tarsio = count / 2, .antminer = count - count / 2, .base = prefix + QStringLiteral("1")}),
                 qPrintable(farm.error()));
        for (int i = 0; i < count; ++i) {
            FakeMinerState state = farm.state(i);
            state.ghsSpeed = gigahashes.at(i);
            farm.setState(i, state);
        }
        freshCurrentFarm(QString::fromLatin1(QTest::currentDataTag()));
        addSegment(prefix + QStringLiteral("1-") + QString::number(count));
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isScanning(), 20000);
        // Waits for the list as well, since it may be filled a little after the scan reports its
        // end.
        QTRY_COMPARE(m_home->powerList().size(), count);

        const HashrateDistribution report(m_home->powerList(), m_home->rangeList());
        QStringList shownLegend;
        QStringList shownPercents;
        // Ranges without records are read too, so the legend and the percentages have an entry for
        // each range.
        for (int range = 0; range < HashrateDistribution::rangeCount; ++range) {
            shownLegend.append(report.legendText(range));
            shownPercents.append(report.percentText(range));
        }
        QCOMPARE(shownLegend, legend);
        QCOMPARE(shownPercents, percents);
    }

    void scanWithoutAddressesStartsNothing()
    {
        freshCurrentFarm(QStringLiteral("Empty"));
        const QString farm = m_model->currentPlaceId();
        // A record from an earlier scan, which must survive the attempts below, as none of them
        // gets to ask a miner.
        QVERIFY(db().machineDao().saveBatchMachineLog({machine(farm, QStringLiteral("127.150.98.2"), QStringLiteral("kept"))}));
        // No segment, then a segment switched off, then one whose addresses are gone.
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::NoIpData);
        addSegment(QStringLiteral("127.150.11.1-3"));
        ScanNetworkConfigController segments(*m_model, m_dialogs);
        segments.checkSegment(QStringLiteral("127.150.11.1-3"), false);
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::NoIpData);
        segments.checkSegment(QStringLiteral("127.150.11.1-3"), true);
        // Removes the farm's addresses but leaves its segment listed and enabled, so the settings
        // alone no longer show that there is nothing to scan.
        QVERIFY(db().ipDao().delScanIp(farm));
        // The stored addresses are read off the window's thread: finding none ends the scan.
        QSignalSpy ended(&m_model->compactScan(), &CompactScan::endedEarly);
        // Started is the right answer here although nothing will be asked: the missing addresses
        // are reported later, through endedEarly.
        QCOMPARE(m_model->doScan(*m_home), CompactScan::Outcome::Started);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).value<CompactScan::Outcome>(), CompactScan::Outcome::NoIpData);
        QVERIFY(!m_model->isScanning());
        // The old record is still there, so a scan that finds no addresses ends before it replaces
        // the farm's records.
        QCOMPARE(recordCount(farm), 1);
    }
};

// The guiless main creates a QCoreApplication, which gives the tests an event loop without needing
// a display. The moc include after it is needed because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestCompactSettings)
#include "TestCompactSettings.moc"
