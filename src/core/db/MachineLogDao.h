#pragma once

#include "core/db/BatchSave.h"
#include "core/db/ChangeMarks.h"
#include "core/model/MachineLogModel.h"
#include "core/util/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

// The store of machine records (table tb_machine_log). Constructing it creates the table
// and its indexes when missing and adds the columns an older table lacks. Every operation
// runs on the UI thread over the one connection; a database failure comes back as the
// result's error.
class MachineLogDao
{
public:
    explicit MachineLogDao(const QSqlDatabase &db);

    const QString &tableName() const { return m_tableName; }

    // One page of the farm's records, alarmed records first, then by id. A search text
    // without "," matches addresses containing it ("%" and "_" in it are plain characters);
    // with "," it lists exact addresses.
    // A page below 1 is the first page. A page past the middle of a farm counted since its
    // last change is read from the end of the farm, which takes a fraction of the time.
    Result<QList<MachineLogModel>> getMachineLogList(const QString &placeId, int page, int pageSize = 20,
                                                     const QString &searchIp = {}) const;

    // Stores the records in slices of 100 (see BatchSave); a record replaces the
    // row with its id or its DNA. A failing slice is rolled back and ends the save; the
    // slices before it stay stored.
    Result<void> saveBatchMachineLog(const QList<MachineLogModel> &records);
    // Keeps the batch save's statements from one save to the next, for a connection that saves
    // often; the store must then be gone before its connection closes.
    void keepBatchStatements();
    // Stores one record (replacing the row with its id or DNA); the new row's id.
    Result<qint64> saveMachineLog(const MachineLogModel &record);

    // Deletes the records of every farm.
    Result<void> cleanMachineLog();
    // Deletes the records of one farm; the number deleted.
    Result<qint64> cleanMachineLog(const QString &placeId);

    // The number of records of every farm.
    Result<qint64> selectCount() const;
    // The number of records of one farm. The store keeps the last one it counted, for the
    // pages from the end, while nothing is written.
    Result<qint64> selectCount(const QString &placeId) const;

    // The record with that id; fails when there is none.
    Result<MachineLogModel> selectById(qint64 id) const;

    // Up to count random records of the farm: working miners for action "1" (sleep),
    // sleeping ones for "2" (wake); any other action selects none.
    Result<QList<MachineLogModel>> getRandomMachineLogList(const QString &placeId, const QString &action,
                                                           int count) const;

    // The farm's record with the oldest scan time, or none.
    Result<std::optional<MachineLogModel>> selectOneByTime(const QString &placeId) const;

    // Every record's real-time hash rate in TH/s as stored, rounded to one decimal (0 for
    // none or a text without a number), ascending; records of every farm.
    Result<QList<double>> getAllPowerAsc() const;

private:
    void _createTable();
    void _addColumnIfNotExists(const QString &column);
    Result<QList<MachineLogModel>> _select(const QString &sql, const QVariantList &values) const;
    std::optional<Result<QList<MachineLogModel>>> pageFromTheEnd(const QString &placeId, qint64 skip,
                                                                 int pageSize) const;

    // A farm's count and the database's marks just before it was taken.
    struct KeptCount
    {
        QString placeId;
        qint64 count = 0;
        ChangeMarks marks;
    };

    QSqlDatabase m_db;
    QString m_tableName;
    mutable std::optional<KeptCount> m_keptCount;
    std::unique_ptr<BatchSave> m_keptSave;
};
