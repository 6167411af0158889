/*
 * Builds the database and service registry that fleet tests run on, and fills and empties the
 * tables between cases. setUp() names the process, opens the preferences and the SQLite file, then
 * registers the services; the other helpers reach them through the registry or the named
 * connection. Tests call setUp() before those helpers and tearDown() at the end.
 */
#include "FleetTestServices.h"

#include "core/cache/HiCache.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

namespace {
const QString kConnection = QStringLiteral("fleet-test");
}

QString FleetTestServices::databasePath()
{
    // A folder of the test's own: the folder a test is started from is never written to.
    static QTemporaryDir folder;
    // The folder is made on the first call and kept until the process ends, so each call gives the
    // same path.
    return folder.filePath(QStringLiteral("fleet.db"));
}

void FleetTestServices::nameProcess()
{
    QCoreApplication::setOrganizationName(QStringLiteral("dorvik-test"));
    QCoreApplication::setApplicationName(QStringLiteral("fleet"));
}

bool FleetTestServices::setUp()
{
    // The names come before the preferences are opened, since they decide where those are kept.
    nameProcess();
    if (!HiCache::preInit())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(databasePath());
    // The path is empty when the temporary folder could not be made. SQLite would still open an
    // empty name, as a temporary database, so open() alone would not show the failure.
    if (databasePath().isEmpty() || !db.open())
        return false;
    DbService *dbService = ServiceRegistry::instance().put(std::make_unique<DbService>(db));
    // PlaceService is built on the address DAO of the DbService registered just before, so this
    // order is fixed.
    ServiceRegistry::instance().put(PlaceService::init(dbService->ipDao()));
    return PlaceService::to() && !currentPlaceId().isEmpty();
}

void FleetTestServices::tearDown()
{
    // Removed in the reverse order of setUp(): PlaceService was given a DAO that belongs to
    // DbService.
    ServiceRegistry::instance().remove<PlaceService>();
    ServiceRegistry::instance().remove<DbService>();
    QSqlDatabase::database(kConnection).close();
}

DbService &FleetTestServices::db()
{
    return *DbService::to();
}

QSqlDatabase FleetTestServices::database()
{
    return QSqlDatabase::database(kConnection);
}

PlaceService &FleetTestServices::places()
{
    return *PlaceService::to();
}

QString FleetTestServices::currentPlaceId()
{
    return places().currentPlaceId();
}

void FleetTestServices::clearTables()
{
    QSqlDatabase db = database();
    QSqlQuery(QStringLiteral("DELETE FROM tb_machine_log"), db);
    QSqlQuery(QStringLiteral("DELETE FROM tb_ip_parse"), db);
}

void FleetTestServices::storeAddresses(const QString &segment, const QStringList &addresses)
{
    // The segment is added only when it is not enabled yet, so several calls can store addresses
    // under the same one. A failed QVERIFY marks the test as failed but returns from this helper
    // only; the caller goes on.
    if (!places().currentEnableSegment().contains(segment))
        QVERIFY(places().addNetworkSegment(*places().currentPlace(), segment, QString()));
    QList<ScanIpModel> rows;
    for (const QString &address : addresses) {
        ScanIpModel row;
        row.placeId = currentPlaceId();
        row.ipSegment = segment;
        row.ip = address;
        row.port = 4028;
        rows.append(row);
    }
    QVERIFY(db().ipDao().saveBatchScanIp(rows));
}

MachineLogModel FleetTestServices::machine(const QString &placeId, const QString &ip, const QString &dna)
{
    MachineLogModel record;
    record.placeId = placeId;
    record.ip = ip;
    record.dna = dna;
    record.machineType = QStringLiteral("Tarsio");
    return record;
}
