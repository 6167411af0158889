#include "FleetTestServices.h"

#include "compact/CompactScan.h"
#include "compact/HomeViewModel.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "miner/worker/FanOut.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const QString kSegment = QStringLiteral("127.126.0.1-3");

QString databaseFile()
{
    return FleetTestServices::databasePath();
}

// The file read-only even for the superuser, whom its mode would not stop.
bool setImmutable(bool immutable)
{
    const int fd = ::open(QFile::encodeName(databaseFile()).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// A scan's start on a database that refuses it, in both layouts: the operator is told
// SQLite's reason, and the window's thread goes on meanwhile (the database waits up to its
// busy time-out for a lock).
class TestScanDatabaseFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // As the program keeps it: readers never wait for a writer's lock.
        QSqlQuery wal(QSqlDatabase::database(QStringLiteral("fleet-test")));
        QVERIFY(wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        wal.finish();
        FleetTestServices::storeAddresses(kSegment, {QStringLiteral("127.126.0.1"), QStringLiteral("127.126.0.2"),
                                                     QStringLiteral("127.126.0.3")});
        connect(&OperatorAlerts::instance(), &OperatorAlerts::raised, this,
                [this](const QString &message) { m_events.append(QStringLiteral("alert:") + message); });
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void cleanup()
    {
        setImmutable(false);
        if (m_locker) {
            m_locker->close();
            m_locker.reset();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        }
    }

    void startFailureIsShownWithTheReason_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        // Read-only first: SQLite keeps the descriptor of a closed connection for the next one
        // to the same file, and a writable one left by a finished scan would let writes through.
        QTest::newRow("desktop, read-only") << false << "read-only" << "attempt to write a readonly database";
        QTest::newRow("compact, read-only") << true << "read-only" << "attempt to write a readonly database";
        QTest::newRow("desktop, locked") << false << "locked" << "database is locked";
        QTest::newRow("compact, locked") << true << "locked" << "database is locked";
    }

    void startFailureIsShownWithTheReason()
    {
        QFETCH(bool, compact);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (fault == u"read-only" && !setImmutable(true))
            QSKIP("this file system cannot make a file read-only");
        if (fault == u"locked") {
            m_locker = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker")));
            m_locker->setDatabaseName(databaseFile());
            QVERIFY(m_locker->open());
            QSqlQuery lock(*m_locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        m_events.clear();

        QString shown;
        if (compact) {
            HomeViewModel home;
            CompactScan scan;
            QSignalSpy ended(&scan, &CompactScan::endedEarly);
            QCOMPARE(scan._doScan(home, FleetTestServices::currentPlaceId(), {kSegment}), CompactScan::Outcome::Started);
            QTimer::singleShot(0, this, [this] { m_events.append(QStringLiteral("tick")); });
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
            QCOMPARE(ended.at(0).at(0).value<CompactScan::Outcome>(), CompactScan::Outcome::Failed);
            // The page shows lastError().
            shown = scan.lastError();
            QVERIFY(!scan.isScanning());
        } else {
            PcHomeController controller;
            controller.onInit();
            controller.reScan();
            QVERIFY(controller.isScanning());
            QTimer::singleShot(0, this, [this] { m_events.append(QStringLiteral("tick")); });
            QTRY_VERIFY_WITH_TIMEOUT(!m_events.filter(QStringLiteral("alert:")).isEmpty(), 20000);
            QTRY_VERIFY(!controller.isScanning());
            shown = m_events.filter(QStringLiteral("alert:")).constFirst();
            QCOMPARE(m_events.filter(QStringLiteral("alert:")).size(), 1);
            controller.onClose();
        }
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        // The window's thread ran on while the database was asked.
        QVERIFY(!m_events.isEmpty());
        QCOMPARE(m_events.constFirst(), QStringLiteral("tick"));
    }

    // A database file deleted while the program runs is noticed at the next scan's first
    // request, not written on as if nothing happened.
    void deletedDatabaseFileIsReported()
    {
        PcHomeController controller;
        controller.onInit();
        controller.reScan();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 20000);
        const QString kept = databaseFile() + QStringLiteral(".kept");
        QFile::remove(kept);
        QVERIFY(QFile::rename(databaseFile(), kept));
        m_events.clear();

        controller.reScan();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 20000);
        const QStringList alerts = m_events.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().contains(QStringLiteral("was deleted or replaced")), qPrintable(alerts.first()));
        QVERIFY(!QFile::exists(databaseFile()));
        controller.onClose();
        QVERIFY(QFile::rename(kept, databaseFile()));
    }

private:
    QStringList m_events;
    std::unique_ptr<QSqlDatabase> m_locker;
};

QTEST_GUILESS_MAIN(TestScanDatabaseFailures)
#include "TestScanDatabaseFailures.moc"
