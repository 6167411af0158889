/*
 * Keeps a farm's scan addresses in tb_ip_parse and reads, counts and deletes them by farm and
 * segment. Single statements go through DbQuery with bound values, while inserts go through
 * BatchSave in slices. A read first tries to take each row directly by column position and hands a
 * row with an unexpected value kind to the JSON conversion, which decides whether the whole read
 * fails. The read itself is static and works on the connection it is given, so it needs no store
 * object.
 */
#include "core/db/ScanIpDao.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/BatchSave.h"
#include "core/db/DbQuery.h"
#include "core/db/SqliteStatement.h"
#include "core/log/Logger.h"

ScanIpDao::ScanIpDao(const QSqlDatabase &db)
    : m_db(db)
    , m_tableName(QStringLiteral("tb_ip_parse"))
{
    const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_ip_parse (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "placeId TEXT, ipSegment TEXT, ip TEXT, port INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS tb_ip_parse_placeId_ip_idx ON tb_ip_parse (placeId, ipSegment)"),
    };
    // A failure is only logged and the loop goes on, so the constructor always finishes. A missing
    // table then shows as the error of the next operation.
    for (const QString &sql : statements) {
        if (const Result<QSqlQuery> done = DbQuery::run(m_db, sql); !done)
            logger.i(QStringLiteral(u"[ScanIpDao] 建表语句执行失败: ") + sql + QStringLiteral(" - ") + done.error());
    }
}

Result<QList<ScanIpModel>> ScanIpDao::getScanIpList(const QStringList &segments, const QString &placeId) const
{
    return readScanIpList(m_db, segments, placeId);
}

// A Qt database connection may be used only in the thread that opened it, so another thread passes
// its own.
Result<QList<ScanIpModel>> ScanIpDao::readScanIpList(const QSqlDatabase &db, const QStringList &segments,
                                                     const QString &placeId)
{
    // readPlainRow reads these columns by position, 0 for id to 4 for port, so the list and that
    // method must change together.
    QString sql = QStringLiteral("SELECT id, placeId, ipSegment, ip, port FROM tb_ip_parse WHERE placeId = ?");
    QVariantList values{placeId};
    // An empty list must leave the condition out, because an empty IN list would match nothing
    // instead of every segment.
    if (!segments.isEmpty()) {
        sql += QStringLiteral(" AND ipSegment IN (") + DbQuery::placeholders(segments.size()) + u')';
        for (const QString &segment : segments)
            values.append(segment);
    }
    sql += QStringLiteral(" ORDER BY id ASC LIMIT ? OFFSET ?");
    // Values follow the order of the question marks. For two segments they are the farm, the two
    // segments, 9999999 and 0.
    values.append(9999999);
    values.append(0);
    logger.i(QStringLiteral(u"getScanIpList 准备执行的SQL: ") + DbQuery::describe(sql, values));

    Result<QSqlQuery> run = DbQuery::run(db, sql, values);
    if (!run)
        return Result<QList<ScanIpModel>>::fail(run.error());
    QSqlQuery query = std::move(run).value();
    QList<ScanIpModel> records;
    while (query.next()) {
        if (std::optional<ScanIpModel> plain = readPlainRow(query)) {
            records.append(std::move(*plain));
            continue;
        }
        // The query still stands on the same row, so nothing is skipped. One refused row fails the
        // whole read, and the records gathered so far are dropped.
        Result<ScanIpModel> record = ScanIpModel::fromJson(DbQuery::rowJson(query.record()));
        if (!record)
            return Result<QList<ScanIpModel>>::fail(record.error());
        records.append(std::move(record).value());
    }
    return Result<QList<ScanIpModel>>::ok(std::move(records));
}

namespace {

// True means the value fits, and a NULL fits by leaving the field empty. False leaves the field
// untouched and sends the row to the JSON conversion.
bool readInteger(const QVariant &value, std::optional<qint64> &field)
{
    if (value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        field = value.toLongLong();
        return true;
    default:
        return false;
    }
}

// Nothing is converted: a number found in a text column gives false instead of becoming its
// digits.
bool readText(const QVariant &value, std::optional<QString> &field)
{
    if (value.isNull())
        return true;
    if (value.metaType().id() != QMetaType::QString)
        return false;
    field = value.toString();
    return true;
}

} // namespace

// A row of the columns getScanIpList selects, read straight from the query when every value has
// the kind its field takes; a farm of 10 000 addresses reads in a few milliseconds this way.
// Anything else takes the checked JSON road, which refuses the row as it always did.
std::optional<ScanIpModel> ScanIpDao::readPlainRow(const QSqlQuery &query)
{
    ScanIpModel record;
    // The first value that doesn't fit stops the chain, and the half-filled record is discarded.
    if (readInteger(query.value(0), record.id) && readText(query.value(1), record.placeId)
        && readText(query.value(2), record.ipSegment) && readText(query.value(3), record.ip)
        && readInteger(query.value(4), record.port))
        return record;
    return std::nullopt;
}

Result<void> ScanIpDao::saveBatchScanIp(const QList<ScanIpModel> &records)
{
    // The binding positions below follow the column list of this statement. It is a plain INSERT,
    // so an id that is already stored fails its slice and replaces nothing. With 250 records, a
    // failure in the third slice leaves the first 200 stored.
    return BatchSave::run(m_db, m_tableName,
                          QStringLiteral("INSERT INTO tb_ip_parse (id, placeId, ipSegment, ip, port) VALUES (?, ?, ?, ?, ?)"),
                          records.size(), [&records](SqliteStatement &insert, qsizetype row) {
                              const ScanIpModel &record = records.at(row);
                              insert.bindInteger(0, record.id);
                              insert.bindText(1, record.placeId);
                              insert.bindText(2, record.ipSegment);
                              insert.bindText(3, record.ip);
                              insert.bindInteger(4, record.port);
                          });
}

Result<qint64> ScanIpDao::delScanIp(const QString &placeId, const std::optional<QString> &ipSegment)
{
    QString condition = QStringLiteral("placeId = ?");
    QVariantList values{placeId};
    // Only an absent segment widens the deletion to the whole farm; an empty text is still
    // compared as a segment. The farm condition is always there, so other farms keep their rows.
    if (ipSegment) {
        condition += QStringLiteral(" AND ipSegment = ?");
        values.append(*ipSegment);
    }
    Result<QSqlQuery> run = DbQuery::run(m_db, QStringLiteral("DELETE FROM tb_ip_parse WHERE ") + condition, values);
    if (!run)
        return Result<qint64>::fail(run.error());
    // Zero is a success too: it means that no row matched.
    const qint64 deleted = run.value().numRowsAffected();
    logger.i(QStringLiteral(u"删除 ScanIp 成功, 数量: [") + QString::number(deleted) + QStringLiteral(u"] 条件  [")
             + DbQuery::describe(condition, values) + u']');
    return Result<qint64>::ok(deleted);
}

Result<qint64> ScanIpDao::selectCount(const QString &ipSegment, const QString &placeId) const
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS count FROM tb_ip_parse WHERE placeId = ? AND ipSegment = ?");
    // The farm is bound first although it is the second parameter. Both are strings, so the
    // compiler would not notice a swap.
    const QVariantList values{placeId, ipSegment};
    logger.i(QStringLiteral("ScanIpDao selectCount sql = [") + DbQuery::describe(sql, values) + QStringLiteral("] "));
    Result<QSqlQuery> run = DbQuery::run(m_db, sql, values);
    if (!run)
        return Result<qint64>::fail(run.error());
    QSqlQuery query = std::move(run).value();
    // COUNT gives one row even when nothing matches, with the value 0, so having no row is treated
    // as a failure and not as zero.
    if (!query.next())
        return Result<qint64>::fail(QStringLiteral("the count returned no row"));
    return Result<qint64>::ok(query.value(QStringLiteral("count")).toLongLong());
}
