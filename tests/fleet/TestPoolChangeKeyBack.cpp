#include "fleet/FleetTestServices.h"
#include "fleet/PoolPreset.h"
#include "fleet/RecordingFleetView.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/model/MachineLogModel.h"
#include "core/security/AdminAccount.h"
#include "core/security/SecretProtector.h"
#include "core/service/PlaceService.h"
#include "core/util/ProtectedValueSource.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PoolChangeAction.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <sodium.h>

#include <cstring>

namespace {

constexpr char kSeedArgument[] = "--seed";
const QString kBase = QStringLiteral("127.123.0.1");
const AdminAccount kAdmin{QStringLiteral("root9"), QStringLiteral("Adm-Key-Back")};
const QString kPoolPassword = QStringLiteral("Pool-Key-Back");

PoolModel preset()
{
    return poolPreset(QStringLiteral("back"), QStringLiteral("kb"), kPoolPassword);
}

// Run as a second process on the same profile: the preset and the administrator account,
// stored under a key made now.
int seed()
{
    if (!FleetTestServices::setUp())
        return 2;
    if (!FleetTestServices::places().addPool(preset()) || !AdminAccountStore::save(kAdmin))
        return 3;
    FleetTestServices::tearDown();
    return 0;
}

int runSeed()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSeedArgument)});
    if (!child.waitForFinished(60000))
        return -1;
    return child.exitCode();
}

} // namespace

// The key file replaced by another while the program runs, then the right one put back, as
// the start-up alert asks: a pool change is refused while the preset's password cannot be
// read, and without a restart the next one reads it again and sends it. This process never
// holds the right key before it is back; the values are stored by a child process.
class TestPoolChangeKeyBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        FleetTestServices::nameProcess();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                                QCoreApplication::applicationName())
                          .fileName());
        QCOMPARE(runSeed(), 0);
        QVERIFY(sodium_init() >= 0);
        m_key = SecretProtector::keyFilePath();
        QVERIFY(QFile::rename(m_key, m_key + QStringLiteral(".right")));
        QByteArray foreign(32, '\0');
        randombytes_buf(foreign.data(), size_t(foreign.size()));
        QFile file(m_key);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(foreign), foreign.size());
        file.close();

        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 1, .base = kBase}), qPrintable(m_farm.error()));
        QVERIFY(FleetTestServices::places().changeThreadDelay(0.01));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    // Settings' Copy of the preset while its password cannot be read: the copy carries the
    // stored password, so it is refused like its original, nothing sent, and it is stored
    // with the original's sealed text, never without a password.
    void copyOfAnUnreadablePresetIsRefused()
    {
        PlaceService &places = FleetTestServices::places();
        const PoolModel original = places.poolList().first();
        QVERIFY(places.isPasswordUnreadable(original.id.value()));
        QVERIFY(places.copyPool(original.id.value(), m_copyId));
        QCOMPARE(places.poolList().size(), 2);
        const PoolModel copy = places.poolList().last();
        QCOMPARE(copy.id, m_copyId);
        QCOMPARE(copy.name, original.name);
        QVERIFY(places.isPasswordUnreadable(m_copyId));
        const QStringList sealed =
            ProtectedValueSource::protectedValuesIn(HiCache::getInstance().rawText(PrefKeys::poolSettingKey));
        QCOMPARE(sealed.size(), 2);
        QCOMPARE(sealed.at(0), sealed.at(1));

        RecordingFleetView view;
        PcHomeController controller;
        QVERIFY(openOnTheMiner(controller, view));
        PoolChangeAction *action = controller.poolChangeAction();
        action->selectPool(copy);
        action->changePool();
        refusedBeforeSending(view);
    }

    void rightKeyBackIsReadWithoutRestart()
    {
        RecordingFleetView view;
        PcHomeController controller;
        QVERIFY(openOnTheMiner(controller, view));
        PoolChangeAction *action = controller.poolChangeAction();
        action->selectPool(FleetTestServices::places().poolList().first());

        action->changePool();
        refusedBeforeSending(view);

        QVERIFY(QFile::remove(m_key));
        QVERIFY(QFile::rename(m_key + QStringLiteral(".right"), m_key));
        action->changePool();
        QTRY_COMPARE_WITH_TIMEOUT(view.snackBars.size(), 1, 30000);

        QCOMPARE(view.alerts.size(), 1);
        QCOMPARE(view.snackBars.first().text, QStringLiteral("1 successful"));
        QCOMPARE(m_farm.journal(0).first(), QStringLiteral("ascset|0,setpool,root9,Adm-Key-Back,0,stratum+tcp://127.0.0.1:3331,kb.")
                                                + QString(m_farm.address(0)).replace(u'.', u'x') + u',' + kPoolPassword);
        QCOMPARE(m_farm.state(0).pools.at(2).password, kPoolPassword);
        QVERIFY(!action->isPasswordUnreadable(FleetTestServices::places().poolList().first()));
    }

    // The copy was read again with its original: a pool change with it sends the real password.
    void copyIsReadAgainWithTheKeyBack()
    {
        PlaceService &places = FleetTestServices::places();
        QVERIFY(!places.isPasswordUnreadable(m_copyId));
        m_farm.clearJournals();
        RecordingFleetView view;
        PcHomeController controller;
        QVERIFY(openOnTheMiner(controller, view));
        PoolChangeAction *action = controller.poolChangeAction();
        action->selectPool(places.poolList().last());
        action->changePool();
        QTRY_COMPARE_WITH_TIMEOUT(view.snackBars.size(), 1, 30000);

        QVERIFY(view.alerts.isEmpty());
        QCOMPARE(view.snackBars.first().text, QStringLiteral("1 successful"));
        QVERIFY(m_farm.journal(0).first().endsWith(u',' + kPoolPassword));
        QCOMPARE(m_farm.state(0).pools.at(2).password, kPoolPassword);
    }

private:
    // The change was refused with its alert, before any confirmation and before anything left.
    void refusedBeforeSending(const RecordingFleetView &view)
    {
        QCOMPARE(view.alerts,
                 QStringList{u"错误|Nothing was sent: the password of the pool preset back could not be read. Restore "
                             u"the key file, or enter the password again in Settings."_qs});
        QVERIFY(view.confirmations.isEmpty());
        QVERIFY(m_farm.journal(0).isEmpty());
    }

    // The fleet page with the test miner's row selected.
    bool openOnTheMiner(PcHomeController &controller, RecordingFleetView &view)
    {
        const MachineLogModel record =
            FleetTestServices::machine(FleetTestServices::currentPlaceId(), m_farm.address(0), QStringLiteral("dna-kb"));
        return FleetTestServices::openWithSelection(controller, view, {record}, {m_farm.address(0)});
    }

    FakeFarm m_farm;
    QString m_key;
    const QString m_copyId = QStringLiteral("id-back-copy");
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kSeedArgument) == 0)
        return seed();
    TestPoolChangeKeyBack test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPoolChangeKeyBack.moc"
