#pragma once

#include "core/model/ScanIpModel.h"
#include "core/util/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;

// The store of expanded scan addresses (table tb_ip_parse). Constructing it creates the
// table and its index when missing. UI thread only (readScanIpList serves other threads); a
// database failure comes back as the result's error.
class ScanIpDao
{
public:
    explicit ScanIpDao(const QSqlDatabase &db);

    const QString &tableName() const { return m_tableName; }

    // The farm's addresses of the listed segments (every segment when the list is empty),
    // in the order they were stored.
    Result<QList<ScanIpModel>> getScanIpList(const QStringList &segments, const QString &placeId) const;
    // The same read over another connection to the database (the scan's database thread),
    // without creating anything.
    static Result<QList<ScanIpModel>> readScanIpList(const QSqlDatabase &db, const QStringList &segments,
                                                     const QString &placeId);
    // Stores the records (without id, target address, mask and gateway) in slices of 100,
    // as BatchSave does. A failing slice is rolled back and ends the save; the slices
    // before it stay stored.
    Result<void> saveBatchScanIp(const QList<ScanIpModel> &records);
    // Deletes the farm's addresses, only those of one segment when it is given; the number
    // deleted.
    Result<qint64> delScanIp(const QString &placeId, const std::optional<QString> &ipSegment = std::nullopt);
    // The number of the farm's addresses of that segment.
    Result<qint64> selectCount(const QString &ipSegment, const QString &placeId) const;

private:
    static std::optional<ScanIpModel> readPlainRow(const QSqlQuery &query);

    QSqlDatabase m_db;
    QString m_tableName;
};
