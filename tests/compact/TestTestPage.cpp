/*
 * Tests the developer test page by calling the handlers of its buttons directly. A fake dialog
 * view records the alerts and answers the confirmations, so results are read from its lists or
 * awaited through the page's signals. The targets come from two cache keys, and the tests that
 * send anything point them at loopback addresses first. The services, the in-memory database and
 * the cache are set up once for the whole class, so what one test stores is visible to the next
 * unless it is removed.
 */
#include "compact/CompactDialogView.h"
#include "compact/InitialBinding.h"
#include "compact/SampleDataWorker.h"
#include "compact/SettingViewModel.h"
#include "compact/TestPageController.h"
#include "compact/TestPageTargets.h"
#include "compact/TestSampleReply.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "miner/net/Ipv4Address.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers within the call itself, so a test can look at the effect of a confirmation right after
// pressing the button, without waiting for events.
class FakeDialogs : public CompactDialogView
{
public:
    // Refusal is the default: a test that wants data deleted has to allow it explicitly.
    bool confirmAnswer = false;
    QStringList alerts; // "title|message"
    QStringList confirmations;

    void askText(const QString &, const QString &, TextCheck, std::function<void(std::optional<QString>)> answer) override
    {
        // No text is ever entered; the caller gets an empty answer.
        answer(std::nullopt);
    }
    void confirmDelete(const QString &message, std::function<void(bool)> answer) override
    {
        // Recorded before the answer is given, so refused questions are counted as well.
        confirmations.append(message);
        answer(confirmAnswer);
    }
    void alert(const QString &title, const QString &message) override { alerts.append(title + u'|' + message); }
    void showLoadingDialog() override {}
    void closeLoadingDialog() override {}
};

bool isLoopback(const QString &address)
{
    const std::optional<QHostAddress> parsed = Ipv4Address::parse(address);
    return parsed && parsed->isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8);
}

} // namespace

// The developer test page: its targets are loopback settings, what it sends stays on them,
// and what deletes data asks first.
class TestTestPage : public QObject
{
    Q_OBJECT

private:
    FakeDialogs m_dialogs;

    // last() must not be called on an empty list, so no alert is reported as an empty string.
    QString lastAlert() const { return m_dialogs.alerts.isEmpty() ? QString() : m_dialogs.alerts.last(); }

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        // Qt derives its default settings and data locations from these two names, and they are
        // set before the cache is initialised.
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_test_page"));
        QVERIFY(HiCache::preInit());
        // An SQLite ":memory:" database belongs to its connection and disappears with it, so no
        // file is left behind. The connection has a name of its own and does not become the
        // default one.
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-page"));
        connection.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(connection.open());
        // The order matters: PlaceService is built on a DAO of the DbService, so the database
        // service has to exist first.
        DbService *db = ServiceRegistry::instance().put(std::make_unique<DbService>(connection));
        ServiceRegistry::instance().put(PlaceService::init(db->ipDao()));
        InitialBinding::dependencies();
    }

    void cleanupTestCase()
    {
        // Workers are ended before the registry is cleared, so none is still running when the
        // services disappear.
        QVERIFY(FanOut::endAllWorkers(10000));
        ServiceRegistry::instance().clear();
    }

    void init()
    {
        // A fresh object clears the recorded texts and sets the answer back to refusal. The
        // database is not emptied here: storeButtons removes its own records, and the count of
        // zero in machineQuery builds on that.
        m_dialogs = FakeDialogs();
        HiCache::getInstance().remove(TestPageTargets::probePrefixKey).isOk();
        HiCache::getInstance().remove(TestPageTargets::machineAddressKey).isOk();
    }

    // Without settings, and with a stored value that is no address, every target is loopback.
    void targetsAreLoopbackSettings()
    {
        QVERIFY(isLoopback(TestPageTargets::defaultMachineAddress));
        QVERIFY(isLoopback(TestPageTargets::machineAddress()));
        QVERIFY(isLoopback(TestPageTargets::probePrefix() + QStringLiteral(".1")));
        // A host name is not an IPv4 address, and "127.0" has two parts where a prefix needs
        // three. Both settings have to be ignored in favour of the defaults.
        QVERIFY(HiCache::getInstance().setString(TestPageTargets::machineAddressKey, QStringLiteral("miner.local")));
        QVERIFY(HiCache::getInstance().setString(TestPageTargets::probePrefixKey, QStringLiteral("127.0")));
        QCOMPARE(TestPageTargets::machineAddress(), TestPageTargets::defaultMachineAddress);
        QCOMPARE(TestPageTargets::probePrefix(), TestPageTargets::defaultProbePrefix);

        const QList<PingDataModel> targets = TestPageController::probeTargets();
        QCOMPARE(targets.size(), TestPageController::probeCount);
        int sendable = 0;
        for (const PingDataModel &target : targets) {
            QCOMPARE(target.port, TestPageController::probePort);
            QCOMPARE(target.message, QStringLiteral("ping"));
            // Numbers above 255 make no address: the client refuses them unsent.
            if (Ipv4Address::parse(*target.ip)) {
                QVERIFY2(isLoopback(*target.ip), qPrintable(*target.ip));
                ++sendable;
            }
        }
        // The last part of a valid address runs from 0 to 255, which makes 256 of the targets
        // sendable.
        QCOMPARE(sendable, 256);
    }

    // The probe batch: 20 workers, one window message each, and the one listener among the
    // targets gets its "ping".
    void probeBatchStaysOnItsTargets()
    {
        QVERIFY(HiCache::getInstance().setString(TestPageTargets::probePrefixKey, QStringLiteral("127.152.0")));
        QTcpServer listener;
        // Listens on one address of the prefix set above. The other targets have no listener from
        // this test, so their probes find no answer.
        QVERIFY(listener.listen(QHostAddress(QStringLiteral("127.152.0.7")), TestPageController::probePort));
        QStringList received;
        // The handlers run only while this function waits for the batch below, so capturing its
        // local variables by reference works.
        connect(&listener, &QTcpServer::newConnection, &listener, [&] {
            QTcpSocket *socket = listener.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
                received.append(QString::fromUtf8(socket->readAll()));
                socket->write("pong");
                // disconnectFromHost closes the socket only after the pending "pong" has been
                // written.
                socket->disconnectFromHost();
            });
        });
        TestPageController page(m_dialogs);
        QSignalSpy finished(&page, &TestPageController::probeFinished);
        page._testIsolate();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        const QStringList texts = finished.first().first().toStringList();
        QCOMPARE(texts.size(), TestPageController::probeWorkers);
        QVERIFY(texts.contains(QStringLiteral("Isolate-20 = 50")));
        // One entry means that the address was probed once, although 20 workers share the targets.
        QCOMPARE(received, QStringList{QStringLiteral("ping")});
    }

    void sampleReplyIsReadWhole()
    {
        const QString &sample = TestSampleReply::text();
        // The sample has to be one unbroken line, and the number of opening brackets shows that no
        // part of it was lost.
        QVERIFY(!sample.contains(QLatin1Char('\n')));
        QCOMPARE(sample.count(QStringLiteral("[")), 71);
        const Result<MachineLogModel> record = ParseMachineLogUtils::parse(sample);
        QVERIFY2(record, qPrintable(record.error()));
        QCOMPARE(record.value().ghsspd.value_or(QString()), QStringLiteral("131.98"));
        QCOMPARE(record.value().temp.value_or(QString()), QStringLiteral("23"));
        QCOMPARE(record.value().workmode.value_or(QString()), QStringLiteral("1"));

        const QList<QList<MachineLogModel>> batches = SampleDataWorker::generateMachineLogData();
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches.first().size(), SampleDataWorker::recordCount);
        QSet<QString> dnas;
        for (const MachineLogModel &made : batches.first()) {
            // The generated "address" is a five-digit number, not a dotted address. Five
            // characters with a value of at least 10000 rule out letters and leading zeros.
            QVERIFY(made.ip->size() == 5 && made.ip->toInt() >= 10000);
            // Without a place id the generated records belong to no farm.
            QVERIFY(!made.placeId);
            dnas.insert(*made.dna);
        }
        // The set drops duplicates, so its full size shows that every record has its own DNA.
        QCOMPARE(dnas.size(), SampleDataWorker::recordCount);
    }

    // Saving twice stores 60 records; clearing them asks first and then leaves none.
    void storeButtons()
    {
        TestPageController page(m_dialogs);
        QSignalSpy saved(&page, &TestPageController::saveFinished);
        page._testSaveData();
        // The first save is awaited before the second starts, so the total of 60 comes from two
        // completed saves.
        QTRY_COMPARE(saved.count(), 1);
        page._testSaveData();
        QTRY_COMPARE(saved.count(), 2);
        QCOMPARE(lastAlert(), QStringLiteral(u"保存完毕|"));
        page._selectCount();
        QCOMPARE(lastAlert(), QStringLiteral(u"查询数据总数|[60]"));

        // Refusing leaves all 60 records. The count is read through the page again, which adds a
        // new alert each time.
        m_dialogs.confirmAnswer = false;
        page._testCleanData();
        page._selectCount();
        QCOMPARE(lastAlert(), QStringLiteral(u"查询数据总数|[60]"));
        m_dialogs.confirmAnswer = true;
        page._testCleanData();
        QCOMPARE(m_dialogs.alerts.at(m_dialogs.alerts.size() - 1), QStringLiteral(u"清空完毕|"));
        page._selectCount();
        QCOMPARE(lastAlert(), QStringLiteral(u"查询数据总数|[0]"));
        // Both presses asked, the refused one included.
        QCOMPARE(m_dialogs.confirmations.size(), 2);
    }

    void settingsCacheIsDeletedOnlyAfterAsking()
    {
        PlaceService::to()->saveSettingConfig();
        TestPageController page(m_dialogs);
        // The answer is still the default refusal, so the stored settings have to survive this
        // press.
        page._deleteSettingPageCache();
        QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::settingKey));
        m_dialogs.confirmAnswer = true;
        page._deleteSettingPageCache();
        QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::settingKey));
        QCOMPARE(lastAlert(), QStringLiteral(u"删除完毕|"));
        // The next save stores the whole document again.
        PlaceService::to()->saveSettingConfig();
        QVERIFY(HiCache::getInstance().get<QString>(PrefKeys::settingKey));
    }

    void customFields()
    {
        TestPageController page(m_dialogs);
        page._addCustomField(QStringLiteral("dna"));
        QCOMPARE(lastAlert(), QStringLiteral(u"添加完毕|"));
        // This field was never added. The page reports the removal as done all the same, and the
        // existing field "dna" stays.
        page._removeCustomField(QStringLiteral("when"));
        QCOMPARE(lastAlert(), QStringLiteral(u"删除完毕|"));
        // The list is read from the view model in the registry, which shows that the page changes
        // the shared settings and not a copy of its own.
        const QList<CustomField> fields = ServiceRegistry::instance().find<SettingViewModel>()->fieldList();
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first().fieldName, QStringLiteral("dna"));
        page._removeCustomField(QStringLiteral("dna"));
        QVERIFY(ServiceRegistry::instance().find<SettingViewModel>()->fieldList().isEmpty());
    }

    void machineQuery()
    {
        FakeFarm farm;
        // The fake miner gets a loopback address outside the 127.152.0 prefix used by the probe
        // test.
        QVERIFY2(farm.start({.tarsio = 1, .base = QStringLiteral("127.152.1.1")}), qPrintable(farm.error()));
        QVERIFY(HiCache::getInstance().setString(TestPageTargets::machineAddressKey, farm.address(0)));
        TestPageController page(m_dialogs);
        QSignalSpy queried(&page, &TestPageController::machineQueried);
        page._testScanMachine();
        QTRY_COMPARE(queried.count(), 1);
        // takeFirst also empties the spy, so the second query can wait for a count of 1 again.
        QCOMPARE(queried.takeFirst().first().toBool(), true);
        QCOMPARE(farm.journal(0), QStringList{QStringLiteral("estats")});

        // Nothing listens there: no reply, nothing stored.
        QVERIFY(HiCache::getInstance().setString(TestPageTargets::machineAddressKey, QStringLiteral("127.152.2.1")));
        page._testScanMachine();
        QTRY_COMPARE_WITH_TIMEOUT(queried.count(), 1, 10000);
        QCOMPARE(queried.takeFirst().first().toBool(), false);
        // Covers both queries: even the one that was answered stores nothing. A failed count would
        // give -1 and could not pass for zero.
        QCOMPARE(DbService::to()->machineDao().selectCount().valueOr(-1), 0);
    }
};

QTEST_GUILESS_MAIN(TestTestPage)
#include "TestTestPage.moc"
