#pragma once

#include "core/util/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// Opens a database file in the application-data folder once per run and keeps its one
// connection for every store. Used on the UI thread only.
class HiDBManager
{
public:
    // What every connection to the file runs once it is open: the write-ahead log, with
    // synchronous=NORMAL, and the log's bound before a commit folds it back into the file.
    static const QStringList &journalSettings();

    // The open manager for the file; "machine_log_table" and "machine_log_table.db" name the
    // same one. A file that cannot be opened is logged, reported here and tried again on the
    // next call.
    static Result<HiDBManager *> instance(const QString &dbName);

    HiDBManager(const HiDBManager &) = delete;
    HiDBManager &operator=(const HiDBManager &) = delete;
    ~HiDBManager();

    // The file name, always ending in ".db".
    const QString &dbName() const;
    // The full path of the file.
    const QString &path() const;
    // The open connection every store issues its statements through.
    QSqlDatabase database() const;

private:
    explicit HiDBManager(QString dbName);
    Result<void> _init();

    static std::map<QString, std::unique_ptr<HiDBManager>> &_storageMap();

    QString m_dbName;
    QString m_path;
    QSqlDatabase _db;
};
