#pragma once

#include "core/db/LoginCredentialsDao.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/util/Result.h"

#include <QSqlDatabase>

#include <memory>

// Holds the three record stores over the program's one database connection for the whole
// run. Built once at start-up, then found by type.
class DbService
{
public:
    // Opens "machine_log_table.db" through HiDBManager and builds the stores over it.
    static Result<std::unique_ptr<DbService>> init();
    // The registered service, or null before start-up has registered it.
    static DbService *to();

    // Builds the stores (creating their tables when missing) over an open connection.
    explicit DbService(const QSqlDatabase &db);

    // The database file, for a connection of another thread.
    const QString &databasePath() const { return m_databasePath; }
    MachineLogDao &machineDao() { return m_machineDao; }
    ScanIpDao &ipDao() { return m_ipDao; }
    LoginCredentialsDao &loginCredentialsDao() { return m_loginCredentialsDao; }

private:
    QString m_databasePath;
    MachineLogDao m_machineDao;
    ScanIpDao m_ipDao;
    LoginCredentialsDao m_loginCredentialsDao;
};
