/*
 * Builds the database service, hands it to the registry and checks that its three stores use the
 * expected tables over one shared connection. The registry takes ownership and gives back a plain
 * pointer, so the service must stay registered until the last check through it and is removed at
 * the end.
 */
#include <QtTest>

#include <QSqlQuery>

#include "core/db/HiDBManager.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"

class TestDbService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsTheStoresOverTheOneFile();
};

void TestDbService::initTestCase()
{
    // Set before DbService::init runs, so that paths derived from the application names belong to
    // this test.
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(QStringLiteral("test_db_service"));
}

void TestDbService::buildsTheStoresOverTheOneFile()
{
    Result<std::unique_ptr<DbService>> made = DbService::init();
    QVERIFY2(made.isOk(), qPrintable(made.error()));
    DbService *service = ServiceRegistry::instance().put(std::move(made).value());
    QCOMPARE(DbService::to(), service);

    QCOMPARE(service->machineDao().tableName(), QStringLiteral("tb_machine_log"));
    QCOMPARE(service->ipDao().tableName(), QStringLiteral("tb_ip_parse"));
    QCOMPARE(service->loginCredentialsDao().tableName(), QStringLiteral("tb_login_credentials"));

    // A store built later over the same manager shares the service's connection.
    HiDBManager *manager = HiDBManager::instance(QStringLiteral("machine_log_table")).value();
    MachineLogDao compact(manager->database());
    // Rows from an earlier run may still be there, so the test compares a difference: 3 rows
    // before must become 4.
    const qint64 before = compact.selectCount().value();
    QVERIFY(service->machineDao().saveMachineLog(MachineLogModel{}).isOk());
    // The row was written through the service and is counted through the other store.
    QCOMPARE(compact.selectCount().value(), before + 1);

    QSqlQuery tables(manager->database());
    QVERIFY(tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    QVERIFY(names.contains(QStringLiteral("tb_machine_log")));
    QVERIFY(names.contains(QStringLiteral("tb_ip_parse")));
    QVERIFY(names.contains(QStringLiteral("tb_login_credentials")));

    ServiceRegistry::instance().remove<DbService>();
}

QTEST_GUILESS_MAIN(TestDbService)
#include "TestDbService.moc"
