#pragma once

#include "core/constant/FarmSettingsDocument.h"

#include <QSqlDatabase>
#include <QStringList>

#include <memory>

// The services a settings test starts from: an in-memory database, the configuration service
// on a closed loopback port, and the farm service over a fresh settings document.
class SettingsTestServices
{
public:
    // Once per test executable: short time-outs, the preference file's names, the store opened.
    static bool prepareProcess(const QString &applicationName);

    // Removes the given preference keys, then registers the services; with `firstFarm`, one
    // current farm "My Farm", as after the program's first start. The database is a fresh
    // one in memory unless a file is named.
    bool start(const QStringList &clearedKeys, bool firstFarm = true,
               const QString &databaseName = QStringLiteral(":memory:"));
    // Removes what start() registered, and a fleet controller a test registered; back to English.
    void stop();
    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
    std::unique_ptr<FarmSettingsDocument> m_document;
    int m_round = 0;
};
