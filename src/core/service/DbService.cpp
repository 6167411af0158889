/*
 * Opens the log database and hands its connection to the three record stores, which use it for as
 * long as the service lives. A failed open comes back from init() as the manager's error, and no
 * service is built.
 */
#include "core/service/DbService.h"

#include "core/db/HiDBManager.h"
#include "core/service/ServiceRegistry.h"

Result<std::unique_ptr<DbService>> DbService::init()
{
    const Result<HiDBManager *> manager = HiDBManager::instance(QStringLiteral("machine_log_table"));
    if (!manager)
        return Result<std::unique_ptr<DbService>>::fail(manager.error());
    return Result<std::unique_ptr<DbService>>::ok(std::make_unique<DbService>(manager.value()->database()));
}

DbService *DbService::to()
{
    return ServiceRegistry::instance().find<DbService>();
}

DbService::DbService(const QSqlDatabase &db)
    : m_databasePath(db.databaseName())
    , m_machineDao(db)
    , m_ipDao(db)
    , m_loginCredentialsDao(db)
{
}
