#pragma once

#include "core/util/Result.h"

#include <QSqlDatabase>
#include <QString>

#include <map>
#include <memory>

// Opens a database file in the application-data folder once per run and keeps its one
// connection for every store. Used on the UI thread only.
class HiDBManager
{
public:
    // Log pages after which a connection's commit folds the write-ahead log back into the file
    // (SQLite's automatic checkpoint, 1 000 by default). A scan of 2 000 miners on 200 threads
    // logs about 4 500 pages, nearly all of them in its last fraction of a second, so its saves
    // end before one falls due; the scan's database thread folds the log once the scan is over
    // (ScanSaver::checkpoint), so the UI connection's writes find it short.
    static constexpr int autoCheckpointPages = 8192;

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
