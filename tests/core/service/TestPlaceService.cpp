/*
 * Drives a PlaceService over a real preferences file in a temporary folder and an in-memory SQLite
 * database, and checks that what the service shows, what the store holds and which address rows
 * remain agree with each other. Each test, and each data row, starts from an empty store and
 * database set up by init() and taken down by cleanup(). makeService() builds the document and the
 * service on top of them. A second call within a test plays a restart, since only the cache and
 * the database carry over. Several tests break the file or a table on purpose and expect a failed
 * call to change nothing.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/ScanIpDao.h"
#include "core/log/OperatorAlerts.h"
#include "core/model/JsonMembers.h"
#include "core/service/PlaceService.h"

#include <functional>

namespace {

// The segment is stored as text beside the farm id, and the tests look rows up by these two, so
// both must match what the service was given.
ScanIpModel address(const QString &placeId, const QString &segment, const QString &ip)
{
    ScanIpModel model;
    model.placeId = placeId;
    model.ipSegment = segment;
    model.ip = ip;
    model.port = 4028;
    return model;
}

// The three middle values are the same for each trigger, so triggers from here differ only in id,
// farm and switch.
TriggerModel trigger(const QString &id, const QString &placeId, bool enable = true)
{
    return TriggerModel{id, placeId, QStringLiteral("2"), QStringLiteral("40"), QStringLiteral("1"), enable};
}

// Everything the settings panels show of the service.
QString shownSettings(const PlaceService &service)
{
    // The snapshot is one string, so a single comparison covers all parts and a mismatch prints
    // both versions. value(0) yields a default-made entry for an empty list, so this also works on
    // a service with no segments, triggers or schedules. Lists count by their size, and some also
    // by the first entry, which suits a test that stores one of each. Pool presets are not part of
    // it.
    QStringList parts;
    parts << service.currentPlaceId() << QString::number(service.placeList().size())
          << QString::number(service.triggerList().size()) << QString::number(service.scheduleList().size())
          << service.segmentList().value(0).segment.value_or(QString())
          << QString::number(service.segmentList().value(0).enable.value_or(false))
          << QString::number(service.triggerList().value(0).enable.value_or(false))
          << QString::number(service.scheduleList().value(0).enable.value_or(false))
          << QString::number(service.enableScanLoop()) << QString::number(service.autoScanSelectedValue())
          << QString::number(service.threadCountSelectedValue()) << QString::number(service.threadDelay())
          << QString::number(service.fieldList().size()) << QString::number(service.document().usageModel());
    return parts.join(QLatin1Char('|'));
}

Place farm(const QString &id, const QString &name)
{
    Place place;
    place.id = id;
    place.placeName = name;
    return place;
}

// Action, time, repeat and count stay unset. Tests that need a complete schedule write its JSON to
// the store themselves.
ScheduleModel schedule(const QString &id, const QString &placeId)
{
    ScheduleModel model;
    model.id = id;
    model.placeId = placeId;
    model.enable = true;
    model.scheduleCode = QStringLiteral("30 7 * * 1");
    return model;
}

} // namespace

// QtTest runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the rows of its namesake. A new test must therefore be declared as a slot to run at all.
class TestPlaceService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartStoresTheDefaults();
    void readsStoredScanSettings();
    void handEditedPoolListIsKeptAside();
    void unreadableStoredListIsKeptAside_data();
    void unreadableStoredListIsKeptAside();
    void poolPasswordsAreStoredProtected();
    void unwritablePreferencesFailThePoolSave();
    void unwritablePreferencesKeepTheShownSettings_data();
    void unwritablePreferencesKeepTheShownSettings();
    void segmentsOfTheCurrentFarm();
    void deletingOneOfTwoEqualSegmentsKeepsTheAddresses();
    void deletingTheCurrentFarm();
    void failedAddressDeletionLeavesTheFarmWhole();
    void changeCurrentPlaceToAnUnknownFarmChangesNothing();

private:
    void makeService();
    // An absent key and a value that is not text both come back as an empty string. Where that
    // difference matters, the tests ask the cache directly with get() or contains().
    QString stored(const QString &key) const { return m_cache->get<QString>(key).value_or(QString()); }

    // The service is made from references to the cache, the document and the DAO, so it is
    // declared after them and is destroyed before them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HiCache> m_cache;
    std::unique_ptr<FarmSettingsDocument> m_document;
    QSqlDatabase m_db;
    std::unique_ptr<ScanIpDao> m_ipDao;
    std::unique_ptr<PlaceService> m_service;
    // Counts up with each init(), giving each run a connection name of its own: place-1, place-2
    // and so on.
    int m_connection = 0;
};

// Lets a std::function travel through a QtTest data column. The macro must stand outside any
// namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::function<void(PlaceService &)>)

void TestPlaceService::initTestCase()
{
    // QStandardPaths derives the application data folder from these two names, so setting them
    // before a service exists keeps whatever is stored there apart from an installed program's
    // data.
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(QStringLiteral("test_place_service"));
}

// QtTest calls this before each test function and again for each data row, so no row sees what an
// earlier one stored.
void TestPlaceService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_cache = std::make_unique<HiCache>(m_dir->filePath(QStringLiteral("prefs.ini")));
    QVERIFY(m_cache->init().isOk());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("place-%1").arg(++m_connection));
    // Each SQLite connection to :memory: has a private database that vanishes on closing. Code
    // that wants to see these tables must therefore go through m_db.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    m_ipDao = std::make_unique<ScanIpDao>(m_db);
}

void TestPlaceService::cleanup()
{
    // The users of the connection go first. Qt warns and leaves queries unusable if a connection
    // is removed while a QSqlDatabase handle to it is still held.
    m_service.reset();
    m_ipDao.reset();
    // Taken before the handle is replaced, because an empty QSqlDatabase no longer knows its
    // connection name.
    const QString name = m_db.connectionName();
    m_db.close();
    // Assigning an empty handle drops the last reference held here, which removeDatabase() needs.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    // The cache lets go of its file before the folder around it is deleted.
    m_cache.reset();
    m_dir.reset();
}

// A service as start-up makes it: the document read from the store, then everything loaded.
void TestPlaceService::makeService()
{
    // The old service works on the old document, so it must be gone before the next line replaces
    // that document.
    m_service.reset();
    m_document = std::make_unique<FarmSettingsDocument>(*m_cache);
    m_service = std::make_unique<PlaceService>(*m_cache, *m_document, *m_ipDao);
    // Construction alone is not enough: the tests look at the lists and values only after this
    // call has loaded them.
    m_service->initSetting();
}

// With an empty store, start-up creates one farm and writes the scan interval, thread count and
// delay, but leaves the other keys out.
void TestPlaceService::firstStartStoresTheDefaults()
{
    makeService();
    QCOMPARE(m_service->currentPlaceName(), QStringLiteral("My Farm"));
    QCOMPARE(m_service->placeList().size(), 1);
    QVERIFY(!m_service->enableScanLoop());
    QCOMPARE(m_service->autoScanSelectedValue(), 5);
    QCOMPARE(m_service->threadCountSelectedValue(), 30);
    // Called without an object, so the value belongs to the whole process and not to one service.
    // Here it must agree with the freshly loaded thread count.
    QCOMPARE(PlaceService::defaultThreadCount(), 30);
    QCOMPARE(m_service->threadDelay(), 0.2);

    QCOMPARE(m_cache->get<int>(PrefKeys::autoScanIntervalKey), std::optional<int>(5));
    QCOMPARE(m_cache->get<int>(PrefKeys::threadCountIntervalKey), std::optional<int>(30));
    // The delay is kept as text, unlike the two whole numbers above.
    QCOMPARE(stored(PrefKeys::threadDelayIntervalKey), QStringLiteral("0.2"));
    // A switched-off loop and empty lists are not written at start-up. get() is used because
    // stored() could not tell an absent key from an empty text; the message names the key that
    // failed.
    for (const QString &key : {PrefKeys::enableLoopKey, PrefKeys::poolSettingKey, PrefKeys::triggerSettingKey,
                               PrefKeys::scheduleSettingKey})
        QVERIFY2(!m_cache->get<QString>(key), qPrintable(key));
    QVERIFY(m_service->poolList().isEmpty() && m_service->triggerList().isEmpty()
            && m_service->scheduleList().isEmpty());
}

void TestPlaceService::readsStoredScanSettings()
{
    // These go into the cache before the service exists, so the values checked below can only have
    // come from loading.
    QVERIFY(m_cache->setInt(PrefKeys::threadCountIntervalKey, 100));
    QVERIFY(m_cache->setString(PrefKeys::threadDelayIntervalKey, QStringLiteral("2.0")));
    QVERIFY(m_cache->setInt(PrefKeys::autoScanIntervalKey, 20));
    QVERIFY(m_cache->setBool(PrefKeys::enableLoopKey, true));
    makeService();
    QCOMPARE(PlaceService::defaultThreadCount(), 100);
    QCOMPARE(m_service->threadDelay(), 2.0);
    QCOMPARE(m_service->autoScanSelectedValue(), 20);
    QVERIFY(m_service->enableScanLoop());

    QVERIFY(m_service->changeThreadDelay(0.5));
    QCOMPARE(stored(PrefKeys::threadDelayIntervalKey), QStringLiteral("0.5"));
    // A whole number keeps its decimal place: 1.0 is stored as "1.0", not "1", just as 0.5 is
    // stored as "0.5".
    QVERIFY(m_service->changeThreadDelay(1.0));
    QCOMPARE(stored(PrefKeys::threadDelayIntervalKey), QStringLiteral("1.0"));
    // One call updates the process-wide count and the store together: both read 8 without a
    // restart.
    QVERIFY(m_service->changeAutoScanThreadCount(8));
    QCOMPARE(PlaceService::defaultThreadCount(), 8);
    QCOMPARE(m_cache->get<int>(PrefKeys::threadCountIntervalKey), std::optional<int>(8));

    // The new service has to take the delay from the store, which shows that the change was saved
    // and not merely held by the old object.
    makeService();
    QCOMPARE(m_service->threadDelay(), 1.0);
    QCOMPARE(PlaceService::defaultThreadCount(), 8);
}

// A hand edit that lost the pool list's outer quotes leaves a list where the text belongs:
// it is kept aside whole and the operator is told, never read as "no presets" (the next
// save would overwrite them).
void TestPlaceService::handEditedPoolListIsKeptAside()
{
    // Two presets, the second with only an id and a name, so the value contains commas both inside
    // an object and between objects.
    const QString json = QStringLiteral(R"([{"id":"p1","name":"main","worker":"w1","pool1":"stratum+tcp://127.0.0.1:3333",)"
                                        R"("pool2":null,"pool3":null,"password":"kept"},{"id":"p2","name":"spare"}])");
    const QString file = m_dir->filePath(QStringLiteral("prefs.ini"));
    // The cache is released before the file is rewritten, and a new one is made afterwards to read
    // the edited text.
    m_cache.reset();
    {
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString unquoted = json;
        // Each inner quote is escaped as it would be inside a quoted value, but the line below
        // puts no quotes around the whole. The JSON's commas then stand bare and split the value
        // into a list.
        unquoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        ini.write(QStringLiteral("[General]\npoolSettingKey=%1\n").arg(unquoted).toUtf8());
    }
    m_cache = std::make_unique<HiCache>(file);
    QVERIFY(m_cache->init());
    // Confirms the setup: the key is in the file, yet it cannot be read as text.
    QVERIFY(!m_cache->get<QString>(PrefKeys::poolSettingKey));
    // The alert list is shared by the whole process, so whatever is already pending is taken out
    // first and the count below covers this load alone.
    OperatorAlerts::instance().takePending();

    makeService();
    QVERIFY(m_service->poolList().isEmpty());
    // The pieces must be joined again with their commas and quotes in place, so the backup equals
    // the original JSON and not just its first part.
    QCOMPARE(stored(PrefKeys::poolSettingKey + QStringLiteral("_backup")), json);
    // get() already returned nothing before the load, so only contains() can show that the damaged
    // key was really removed.
    QVERIFY(!m_cache->contains(PrefKeys::poolSettingKey));
    const QStringList alerts = OperatorAlerts::instance().takePending();
    QCOMPARE(alerts.filter(QStringLiteral("poolSettingKey_backup")).size(), 1);
}

void TestPlaceService::unreadableStoredListIsKeptAside_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // The rows go from text that does not parse, through JSON of the wrong outer type, to
    // well-formed arrays with one member of the wrong type: a string for enable, a number for
    // repeat. One bad member is enough to set the whole list aside.
    QTest::newRow("pools: malformed JSON") << PrefKeys::poolSettingKey << "[{\"id\":";
    QTest::newRow("pools: not an array") << PrefKeys::poolSettingKey << "{\"id\":\"p\"}";
    QTest::newRow("triggers: wrong member type") << PrefKeys::triggerSettingKey << "[{\"id\":\"t\",\"enable\":\"yes\"}]";
    QTest::newRow("schedules: repeat not a list") << PrefKeys::scheduleSettingKey << "[{\"id\":\"s\",\"repeat\":5}]";
}

void TestPlaceService::unreadableStoredListIsKeptAside()
{
    QFETCH(QString, key);
    QFETCH(QString, text);

    // The value is readable text here, unlike in the hand-edited case, so the refusal must come
    // from parsing it.
    QVERIFY(m_cache->setString(key, text));
    makeService();
    QVERIFY(m_service->poolList().isEmpty() && m_service->triggerList().isEmpty()
            && m_service->scheduleList().isEmpty());
    // The backup has to match the stored text exactly, broken or not, so that nothing of it is
    // lost.
    QCOMPARE(stored(key + QStringLiteral("_backup")), text);
    QVERIFY(!m_cache->get<QString>(key));
}

void TestPlaceService::poolPasswordsAreStoredProtected()
{
    makeService();
    const QString password = QStringLiteral("pool-s3cret");
    PoolModel pool{QStringLiteral("p1"), QStringLiteral("main"), QStringLiteral("w1"),
                   QStringLiteral("stratum+tcp://127.0.0.1:3333"), std::nullopt, std::nullopt, password};
    QVERIFY(m_service->addPool(pool).isOk());
    // Looks for the plain password anywhere in the stored text, so it does not depend on how the
    // protected form is laid out.
    QVERIFY(!stored(PrefKeys::poolSettingKey).contains(password));

    pool.worker = QStringLiteral("w2");
    QVERIFY(m_service->editPool(pool).isOk());
    makeService();
    // Compares whole presets after a restart, so the password must have been turned back into its
    // plain form, and the edit, with the id unchanged, must have replaced the entry instead of
    // adding one.
    QCOMPARE(m_service->poolList(), QList<PoolModel>{pool});

    // A list written by an older version holds the password in plain text.
    QVERIFY(m_cache->setString(PrefKeys::poolSettingKey,
                       QStringLiteral("[{\"id\":\"p2\",\"name\":\"old\",\"worker\":null,\"pool1\":null,"
                                      "\"pool2\":null,\"pool3\":null,\"password\":\"plain\"}]")));
    makeService();
    QCOMPARE(m_service->poolList().first().password, std::optional<QString>(QStringLiteral("plain")));

    // Deleting the last preset leaves an empty array in the store, whereas a first start has no
    // such key at all.
    QVERIFY(m_service->delPool(m_service->poolList().first()).isOk());
    QCOMPARE(stored(PrefKeys::poolSettingKey), QStringLiteral("[]"));
}

// The preferences file cannot be written (here: replaced by a folder, which stops even the
// superuser): every pool change reports failure, and what the service shows is what is stored.
void TestPlaceService::unwritablePreferencesFailThePoolSave()
{
    makeService();
    PoolModel kept{QStringLiteral("p1"), QStringLiteral("main"), QStringLiteral("w1"),
                   QStringLiteral("stratum+tcp://127.0.0.1:3333"), std::nullopt, std::nullopt, QStringLiteral("pw")};
    QVERIFY(m_service->addPool(kept).isOk());
    const QString before = stored(PrefKeys::poolSettingKey);
    const QString file = m_dir->filePath(QStringLiteral("prefs.ini"));
    // The file has to go first, because mkdir() fails while something else has that name.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));

    // Only the id differs from the stored preset, so a clash of ids cannot be the reason for the
    // failure.
    PoolModel added = kept;
    added.id = QStringLiteral("p2");
    const Result<void> add = m_service->addPool(added);
    QVERIFY(!add);
    QVERIFY2(add.error().contains(QStringLiteral("cannot be written")), qPrintable(add.error()));
    PoolModel edited = kept;
    edited.worker = QStringLiteral("w9");
    QVERIFY(!m_service->editPool(edited));
    QVERIFY(!m_service->delPool(kept));

    QCOMPARE(m_service->poolList(), QList<PoolModel>{kept});
    // This reads through the same cache that refused the writes, so it also shows that no failed
    // value stayed behind in it.
    QCOMPARE(stored(PrefKeys::poolSettingKey), before);
    QVERIFY(QDir(file).removeRecursively());
}

// A change the preferences cannot keep is not shown either: after the failed write the
// panels read exactly what the store holds.
void TestPlaceService::unwritablePreferencesKeepTheShownSettings_data()
{
    using Change = std::function<void(PlaceService &)>;
    // Each row carries a change and, where the call returns a result, its own check that it
    // failed. A QVERIFY inside a lambda leaves only the lambda: the failure is recorded, but the
    // test function goes on to its comparisons.
    QTest::addColumn<Change>("change");
    QTest::newRow("add farm") << Change([](PlaceService &s) { QVERIFY(!s.doAddPlace(farm(QStringLiteral("f2"), QStringLiteral("B")))); });
    // f1 is added by the test function beforehand. It has to exist, because switching to an
    // unknown farm counts as success and would not reach the failure.
    QTest::newRow("switch farm") << Change([](PlaceService &s) { QVERIFY(!s.changeCurrentPlace(QStringLiteral("f1"))); });
    QTest::newRow("delete farm") << Change([](PlaceService &s) { QVERIFY(!s.doDelPlace(*s.currentPlace())); });
    // An empty Place, like an empty farm id in the rows below, stands for the current farm.
    QTest::newRow("add segment") << Change([](PlaceService &s) { QVERIFY(!s.addNetworkSegment(Place{}, QStringLiteral("127.9.2.1"), QString())); });
    QTest::newRow("switch segment off") << Change([](PlaceService &s) { QVERIFY(!s.enableSegment(QString(), QStringLiteral("127.9.0.1-2"), false)); });
    QTest::newRow("delete segment") << Change([](PlaceService &s) { QVERIFY(!s.delNetworkSegment(QString(), QStringLiteral("127.9.0.1-2"))); });
    QTest::newRow("add trigger") << Change([](PlaceService &s) { QVERIFY(!s.addTrigger(trigger(QStringLiteral("t2"), s.currentPlaceId()))); });
    QTest::newRow("switch trigger off") << Change([](PlaceService &s) { QVERIFY(!s.enableTrigger(QStringLiteral("t1"), false)); });
    QTest::newRow("delete trigger") << Change([](PlaceService &s) { QVERIFY(!s.delTrigger(s.triggerList().first())); });
    QTest::newRow("add schedule") << Change([](PlaceService &s) { QVERIFY(!s.addSchedule(schedule(QStringLiteral("s2"), s.currentPlaceId()))); });
    QTest::newRow("switch schedule off") << Change([](PlaceService &s) { QVERIFY(!s.enableSchedule(QStringLiteral("s1"), false)); });
    QTest::newRow("delete schedule") << Change([](PlaceService &s) { QVERIFY(!s.delSchedule(s.scheduleList().first())); });
    // Asks for the opposite of the present state, so there is a real change to refuse.
    QTest::newRow("scan loop") << Change([](PlaceService &s) { QVERIFY(!s.updateScanLoop(!s.enableScanLoop())); });
    QTest::newRow("auto scan") << Change([](PlaceService &s) { QVERIFY(!s.changeAutoScan(s.autoScanList().last())); });
    QTest::newRow("thread count") << Change([](PlaceService &s) { QVERIFY(!s.changeAutoScanThreadCount(s.threadCountList().last())); });
    // This row and the next check no result, so the comparison of the shown settings is what
    // judges them.
    QTest::newRow("custom field") << Change([](PlaceService &s) { s.document().addCustomField(QStringLiteral("rack")); });
    QTest::newRow("usage mode") << Change([](PlaceService &s) { s.document().changeUsageMode(1); });
    QTest::newRow("thread delay") << Change([](PlaceService &s) { QVERIFY(!s.changeThreadDelay(s.threadDelayList().last())); });
}

void TestPlaceService::unwritablePreferencesKeepTheShownSettings()
{
    QFETCH(std::function<void(PlaceService &)>, change);
    makeService();
    // Adding a farm does not switch to it, so the segment, trigger and schedule below belong to
    // the default farm.
    QVERIFY(m_service->doAddPlace(farm(QStringLiteral("f1"), QStringLiteral("A"))));
    QVERIFY(m_service->addNetworkSegment(Place{}, QStringLiteral("127.9.0.1-2"), QString()));
    QVERIFY(m_service->addTrigger(trigger(QStringLiteral("t1"), m_service->currentPlaceId())));
    QVERIFY(m_service->addSchedule(schedule(QStringLiteral("s1"), m_service->currentPlaceId())));
    const QString farmId = m_service->currentPlaceId();
    // One address row in the segment lets the two delete rows show whether addresses were removed
    // although the settings could not be saved.
    QVERIFY(m_ipDao->saveBatchScanIp({address(farmId, QStringLiteral("127.9.0.1-2"), QStringLiteral("127.9.0.1"))}));
    // Taken after the last successful change and before the file is replaced, so it is the state
    // that must survive.
    const QString before = shownSettings(*m_service);
    const QString file = m_dir->filePath(QStringLiteral("prefs.ini"));
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));

    change(*m_service);

    QCOMPARE(shownSettings(*m_service), before);
    // A farm or segment that stays keeps its addresses.
    QCOMPARE(m_ipDao->getScanIpList({}, farmId).value().size(), 1);
    QVERIFY(QDir(file).removeRecursively());
    // Loads again from the same cache. A refused value left in it would not show in the old
    // service but would turn up here.
    makeService();
    QCOMPARE(shownSettings(*m_service), before);
}

void TestPlaceService::segmentsOfTheCurrentFarm()
{
    makeService();
    const QString farm = m_service->currentPlaceId();
    QVERIFY(m_service->addNetworkSegment(Place{}, QStringLiteral("127.9.0.1-2"), QStringLiteral("row A")));
    QVERIFY(m_service->addNetworkSegment(Place{}, QStringLiteral("127.9.1.1"), QString()));
    // New segments start switched on and are listed in the order they were added.
    QCOMPARE(m_service->currentEnableSegment(), (QStringList{"127.9.0.1-2", "127.9.1.1"}));
    // The segment was added with an empty Place, so the service itself filled in the current
    // farm's name.
    QCOMPARE(m_service->currentNetworkSegment()->placeName, std::optional<QString>(QStringLiteral("My Farm")));

    QVERIFY(m_service->enableSegment(QString(), QStringLiteral("127.9.0.1-2"), false));
    QCOMPARE(m_service->currentEnableSegment(), QStringList{"127.9.1.1"});

    QVERIFY(m_ipDao->saveBatchScanIp({address(farm, QStringLiteral("127.9.0.1-2"), QStringLiteral("127.9.0.1")),
                                      address(farm, QStringLiteral("127.9.1.1"), QStringLiteral("127.9.1.1"))})
                .isOk());
    // Surrounding blanks: no segment has that exact text, so nothing changes.
    QCOMPARE(m_service->delNetworkSegment(QString(), QStringLiteral(" 10.0.1.1 ")).value(), false);
    QCOMPARE(m_service->segmentList().size(), 2);

    // The result holds true when a segment was removed; finding none is still a success, but holds
    // false. Here the farm is named by its id instead of being left empty.
    QCOMPARE(m_service->delNetworkSegment(farm, QStringLiteral("127.9.1.1")).value(), true);
    QCOMPARE(m_service->getSegmentListByPlaceId(farm).size(), 1);
    // An empty segment list means no filter, so this counts all of the farm's addresses: two were
    // saved, and only the one in the deleted segment went.
    QCOMPARE(m_ipDao->getScanIpList({}, farm).value().size(), 1);

    // The document on disk holds the change.
    makeService();
    QCOMPARE(m_service->segmentList().size(), 1);
    QCOMPARE(m_service->segmentList().first().enable, std::optional<bool>(false));
}

// Addresses refer to a segment by its text, so two equal segments share them. The first deletion
// takes one entry and leaves both addresses; the second takes the last entry and the addresses
// with it.
void TestPlaceService::deletingOneOfTwoEqualSegmentsKeepsTheAddresses()
{
    makeService();
    const QString farm = m_service->currentPlaceId();
    const QString segment = QStringLiteral("127.9.0.1-2");
    QVERIFY(m_service->addNetworkSegment(Place{}, segment, QString()));
    QVERIFY(m_service->addNetworkSegment(Place{}, segment, QString()));
    QVERIFY(m_ipDao->saveBatchScanIp({address(farm, segment, QStringLiteral("127.9.0.1")),
                                      address(farm, segment, QStringLiteral("127.9.0.2"))})
                .isOk());

    QVERIFY(m_service->delNetworkSegment(QString(), segment).value());
    QCOMPARE(m_service->currentEnableSegment(), QStringList{segment});
    QCOMPARE(m_ipDao->getScanIpList({segment}, farm).value().size(), 2);

    QVERIFY(m_service->delNetworkSegment(QString(), segment).value());
    QCOMPARE(m_ipDao->getScanIpList({segment}, farm).value().size(), 0);
}

void TestPlaceService::deletingTheCurrentFarm()
{
    makeService();
    // A copy, because the id is still needed after the deletion has cleared the service's current
    // farm.
    const Place current = *m_service->currentPlace();
    const Place other{QStringLiteral("farm-2"), QStringLiteral("North"), std::nullopt};
    QVERIFY(m_service->doAddPlace(other));
    QVERIFY(m_service->addNetworkSegment(Place{}, QStringLiteral("127.9.0.1"), QString()));
    QVERIFY(m_service->addTrigger(trigger(QStringLiteral("t1"), *current.id)));
    QVERIFY(m_service->addTrigger(trigger(QStringLiteral("t2"), *other.id)));
    // From here on this name hides the helper function schedule(). The two-argument arg() below
    // fills %1 and %2 in one pass.
    const QString schedule =
        QStringLiteral("{\"id\":\"%1\",\"placeId\":\"%2\",\"action\":\"1\",\"time\":\"07:30\",\"repeat\":[\"1\"],"
                       "\"count\":3,\"enable\":true,\"scheduleCode\":\"30 7 * * 1\"}");
    const QString schedules = QLatin1Char('[') + schedule.arg(QStringLiteral("s1"), *current.id) + QLatin1Char(',')
        + schedule.arg(QStringLiteral("s2"), *other.id) + QLatin1Char(']');
    // Written past the service, which still holds its old list; initSetting() on the next line
    // makes it load this one. The farms, segment and triggers were saved by their own calls, so
    // they survive the reload.
    QVERIFY(m_cache->setString(PrefKeys::scheduleSettingKey, schedules));
    m_service->initSetting();
    QVERIFY(m_ipDao->saveBatchScanIp({address(*current.id, QStringLiteral("127.9.0.1"), QStringLiteral("127.9.0.1")),
                                      address(*other.id, QStringLiteral("127.9.9.1"), QStringLiteral("127.9.9.1"))})
                .isOk());

    QVERIFY(m_service->doDelPlace(current).isOk());
    // The remaining farm does not move up: after the deletion no farm is current until one is
    // chosen.
    QVERIFY(m_service->currentPlaceId().isEmpty());
    QVERIFY(m_service->currentPlaceName().isEmpty());
    QVERIFY(m_service->currentEnableSegment().isEmpty());
    QCOMPARE(m_service->placeList(), QList<Place>{other});
    QVERIFY(!m_service->networkSegmentMap().contains(*current.id));
    QCOMPARE(m_service->triggerList().size(), 1);
    // Searching for the id with its quotes matches the complete value and not a longer id that
    // begins the same way.
    QVERIFY(!stored(PrefKeys::triggerSettingKey).contains(QLatin1String("\"t1\"")));
    QVERIFY(m_service->getScheduleListByPlaceId(*current.id).isEmpty());
    QCOMPARE(m_service->getScheduleListByPlaceId(*other.id).size(), 1);
    QVERIFY(!stored(PrefKeys::scheduleSettingKey).contains(QLatin1String("\"s1\"")));
    QVERIFY(stored(PrefKeys::scheduleSettingKey).contains(QLatin1String("\"s2\"")));
    QCOMPARE(m_ipDao->getScanIpList({}, *current.id).value().size(), 0);
    QCOMPARE(m_ipDao->getScanIpList({}, *other.id).value().size(), 1);

    // Reads the saved document itself. The currentPlace member must be absent, not present with an
    // empty value.
    const nlohmann::ordered_json document = JsonMembers::parse(stored(PrefKeys::settingKey));
    QVERIFY(document.is_object());
    QVERIFY(!document.contains("currentPlace"));
    QCOMPARE(document["placeList"].size(), std::size_t(1));
}

void TestPlaceService::failedAddressDeletionLeavesTheFarmWhole()
{
    makeService();
    const Place current = *m_service->currentPlace();
    QVERIFY(m_service->addNetworkSegment(Place{}, QStringLiteral("127.9.0.1"), QString()));
    QVERIFY(m_service->addTrigger(trigger(QStringLiteral("t1"), *current.id)));
    // The drop runs on the DAO's own connection, the only one that can see this in-memory table.
    // From here on, address deletions fail while the preferences can still be written.
    QSqlQuery drop(m_db);
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE tb_ip_parse")));

    // If the addresses cannot be deleted, the farm, its segment and its trigger must stay,
    // otherwise address rows would be left with no farm.
    QVERIFY(!m_service->doDelPlace(current).isOk());
    QCOMPARE(m_service->currentPlaceId(), *current.id);
    QCOMPARE(m_service->placeList().size(), 1);
    QCOMPARE(m_service->segmentList().size(), 1);
    QCOMPARE(m_service->triggerList().size(), 1);

    // The same rule holds for a single segment, where a database failure is an error and not a
    // success holding false.
    QVERIFY(!m_service->delNetworkSegment(QString(), QStringLiteral("127.9.0.1")).isOk());
    QCOMPARE(m_service->segmentList().size(), 1);
}

void TestPlaceService::changeCurrentPlaceToAnUnknownFarmChangesNothing()
{
    makeService();
    const QString before = stored(PrefKeys::settingKey);
    const QString current = m_service->currentPlaceId();
    // An unknown id is accepted as a success without effect. The stored text is compared as well,
    // to show that nothing was rewritten.
    QVERIFY(m_service->changeCurrentPlace(QStringLiteral("no-such-farm")));
    QCOMPARE(m_service->currentPlaceId(), current);
    QCOMPARE(stored(PrefKeys::settingKey), before);

    const Place other{QStringLiteral("farm-2"), QStringLiteral("North"), std::nullopt};
    QVERIFY(m_service->doAddPlace(other));
    QVERIFY(m_service->changeCurrentPlace(*other.id));
    QCOMPARE(m_service->currentPlaceName(), QStringLiteral("North"));
    // The service edits the document it was given, so its readers see the new farm.
    QCOMPARE(m_document->model().currentPlace, std::optional<Place>(other));
}

// Creates a QCoreApplication without a GUI, so the test runs with no display and initTestCase()
// has an application to name.
QTEST_GUILESS_MAIN(TestPlaceService)
#include "TestPlaceService.moc"
