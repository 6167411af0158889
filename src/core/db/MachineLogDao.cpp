/*
 * Stores and queries machine records in one SQLite table, whose statements and row layout come
 * mostly from MachineLogTable. Constructing the object brings the table up to date, so queries can
 * rely on its columns. Reads of whole records share one helper on SQLite's own interface, while
 * counts, deletes and setup go through DbQuery. Counting a place also remembers the result with
 * the change marks of that moment, and a later unfiltered page request uses it to read deep pages
 * from the nearer end.
 */
#include "core/db/MachineLogDao.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

#include "core/db/BatchSave.h"
#include "core/db/DbQuery.h"
#include "core/db/SqliteStatement.h"
#include "core/log/Logger.h"
#include "core/db/MachineLogTable.h"

namespace {

// Setup runs inside the constructor, which cannot return a failure, so the log is the only place
// it shows.
void logSetupFailure(const QString &sql, const QString &error)
{
    logger.i(QStringLiteral(u"[MachineLogDao] 建表语句执行失败: ") + sql + QStringLiteral(" - ") + error);
}

} // namespace

MachineLogDao::MachineLogDao(const QSqlDatabase &db)
    : m_db(db)
    , m_tableName(MachineLogTable::tableName())
{
    _createTable();
}

// The order matters: the table first, then the columns an older table lacks, then the indexes,
// which may name one of those columns. A failing step is logged and the remaining ones still run.
void MachineLogDao::_createTable()
{
    const QString create = MachineLogTable::createTableStatement();
    if (const Result<QSqlQuery> done = DbQuery::run(m_db, create); !done)
        logSetupFailure(create, done.error());
    for (const QString &column : MachineLogTable::migrationColumns())
        _addColumnIfNotExists(column);
    for (const QString &index : MachineLogTable::createIndexStatements()) {
        if (const Result<QSqlQuery> done = DbQuery::run(m_db, index); !done)
            logSetupFailure(index, done.error());
    }
}

// SQLite's ADD COLUMN has no IF NOT EXISTS, so the existing names are read first. If they cannot
// be read, nothing is added.
void MachineLogDao::_addColumnIfNotExists(const QString &column)
{
    const QString info = MachineLogTable::tableInfoStatement();
    Result<QSqlQuery> columns = DbQuery::run(m_db, info);
    if (!columns) {
        logSetupFailure(info, columns.error());
        return;
    }
    QSqlQuery query = std::move(columns).value();
    while (query.next()) {
        if (query.value(QStringLiteral("name")).toString() == column)
            return;
    }
    const QString add = MachineLogTable::addColumnStatement(column);
    if (const Result<QSqlQuery> done = DbQuery::run(m_db, add); !done)
        logSetupFailure(add, done.error());
}

// Gives all the rows or a failure, not a partial list: an error at any row drops the records read
// before it.
Result<QList<MachineLogModel>> MachineLogDao::_select(const QString &sql, const QVariantList &values) const
{
    // Read through SQLite's own interface: a page of 500 records is 59 000 values, and a
    // QVariant and a UTF-16 copy of each made the driver's way several times slower.
    Result<SqliteStatement> prepared = SqliteStatement::prepare(m_db, sql);
    if (!prepared)
        return Result<QList<MachineLogModel>>::fail(prepared.error());
    SqliteStatement query = std::move(prepared).value();
    // Positions count from 0 here, in the order of the statement's placeholders.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    QList<MachineLogModel> records;
    // Built once from the prepared statement and reused for each row, so it must not be paired
    // with another statement.
    const MachineLogTable::RowReader reader(query);
    for (;;) {
        const Result<bool> row = query.next();
        if (!row)
            return Result<QList<MachineLogModel>>::fail(row.error());
        if (!row.value())
            break;
        // The record is filled in place at the end of the list, which saves a copy. A failed read
        // may leave it half filled, but the list is then thrown away.
        if (const Result<void> read = reader.read(query, records.emplace_back()); !read)
            return Result<QList<MachineLogModel>>::fail(read.error());
    }
    return Result<QList<MachineLogModel>>::ok(std::move(records));
}

Result<QList<MachineLogModel>> MachineLogDao::getMachineLogList(const QString &placeId, int page, int pageSize,
                                                                const QString &searchIp) const
{
    using Filter = MachineLogTable::PageFilter;
    // Pages count from 1: page 3 of 500 skips 1000 rows, and page 0 would give -500, which is
    // raised to 0. Widening before the multiplication keeps large pages from overflowing int.
    const qint64 skip = qMax(qint64(0), qint64(pageSize) * (qint64(page) - 1));
    // The kept count covers all records of the place, so it says nothing about how many match a
    // search; only the unfiltered list can be read from the end.
    if (searchIp.isEmpty()) {
        if (std::optional<Result<QList<MachineLogModel>>> fromTheEnd = pageFromTheEnd(placeId, skip, pageSize))
            return std::move(*fromTheEnd);
    }
    QString sql;
    QVariantList values;
    if (searchIp.isEmpty()) {
        sql = MachineLogTable::pageStatement(Filter::None);
        values = {placeId};
    } else if (searchIp.contains(u',')) {
        const QStringList items = searchIp.split(u',');
        // The statement gets one placeholder per address, so the values appended below must match
        // the number of items exactly: "a,b" makes two of each.
        sql = MachineLogTable::pageStatement(Filter::Addresses, items.size());
        values = {placeId};
        for (const QString &item : items)
            values.append(item);
    } else {
        // "%" and "_" typed in the box are plain characters.
        if (MachineLogTable::hasAsciiLetter(searchIp)) {
            sql = MachineLogTable::pageStatement(Filter::Contains);
            // Both search forms bind the search text before the place, the other way round from
            // the branches above, because values go to placeholders by position.
            values = {MachineLogTable::containsPattern(searchIp), placeId};
        } else {
            sql = MachineLogTable::pageStatement(Filter::ContainsExactly);
            values = {searchIp, placeId};
        }
    }
    // Limit and offset close the value list of all four statements, in this order.
    values.append(pageSize);
    values.append(skip);

    logger.i(QStringLiteral(u"要查询的SQL: ") + DbQuery::describe(sql, values));
    return _select(sql, values);
}

// OFFSET walks every row it skips: past the middle of a farm of known size the page is the
// start of the farm read backwards. The count holds only if nothing was written since it was
// taken, which the marks tell once the rows are read; otherwise the page is read forwards.
std::optional<Result<QList<MachineLogModel>>> MachineLogDao::pageFromTheEnd(const QString &placeId, qint64 skip,
                                                                            int pageSize) const
{
    // Reading backwards pays only past the middle: with 1000 records a skip of 500 still goes
    // forwards, one of 600 goes backwards. No result here means the caller has to read forwards.
    if (!m_keptCount || m_keptCount->placeId != placeId || pageSize <= 0 || skip * 2 <= m_keptCount->count)
        return std::nullopt;
    const qint64 total = m_keptCount->count;
    // The last page may be short: with 1050 records, a skip of 1000 and a page size of 100, only
    // 50 rows are taken. A skip at or beyond the total takes 0, and no query runs.
    const qint64 take = std::clamp<qint64>(total - skip, 0, pageSize);
    Result<QList<MachineLogModel>> page = Result<QList<MachineLogModel>>::ok({});
    if (take > 0) {
        const QString sql = MachineLogTable::reversePageStatement();
        // The offset counts from the far end. With 1000 records, a skip of 700 and a page size of
        // 100 it is 200, and reversed rows 200 to 299 are forward rows 799 down to 700. On a short
        // last page the difference is negative and becomes 0.
        const QVariantList values{placeId, take, qMax(qint64(0), total - skip - pageSize)};
        logger.i(QStringLiteral(u"要查询的SQL: ") + DbQuery::describe(sql, values));
        page = _select(sql, values);
    }
    // Compared before the page's own error is looked at, so a stale count leads to a forward read
    // whether or not the query worked. Marks that cannot be read count as different too.
    if (ChangeMarks::read(m_db) != m_keptCount->marks) {
        m_keptCount.reset();
        return std::nullopt;
    }
    if (!page)
        return page;
    QList<MachineLogModel> rows = std::move(page).value();
    // The rows came last first; turning them round gives the same order as a forward page.
    std::reverse(rows.begin(), rows.end());
    return Result<QList<MachineLogModel>>::ok(std::move(rows));
}

Result<void> MachineLogDao::saveBatchMachineLog(const QList<MachineLogModel> &records)
{
    // Holds the list by reference, which is enough because both ways of saving finish before this
    // method returns.
    const auto bind = [&records](SqliteStatement &insert, qsizetype row) {
        MachineLogTable::bindRow(insert, records.at(row));
    };
    if (m_keptSave)
        return m_keptSave->run(records.size(), bind);
    return BatchSave::run(m_db, m_tableName, MachineLogTable::insertOrReplaceStatement(), records.size(), bind);
}

// Switches later batch saves to one kept set of statements; calling it again changes nothing. From
// then on this object holds statements on the connection and has to be gone before the connection
// closes.
void MachineLogDao::keepBatchStatements()
{
    if (!m_keptSave)
        m_keptSave = std::make_unique<BatchSave>(m_db, m_tableName, MachineLogTable::insertOrReplaceStatement());
}

// Prepares its statement anew on each call, which is fine for a single record; many records belong
// in the batch save.
Result<qint64> MachineLogDao::saveMachineLog(const MachineLogModel &record)
{
    Result<SqliteStatement> prepared = SqliteStatement::prepare(m_db, MachineLogTable::insertOrReplaceStatement());
    if (!prepared)
        return Result<qint64>::fail(prepared.error());
    SqliteStatement insert = std::move(prepared).value();
    MachineLogTable::bindRow(insert, record);
    if (const Result<void> done = insert.run(); !done)
        return Result<qint64>::fail(done.error());
    return Result<qint64>::ok(insert.lastInsertId());
}

// Empties the table for all places; the overload with a placeId removes one place's records and
// tells how many.
Result<void> MachineLogDao::cleanMachineLog()
{
    const Result<QSqlQuery> run = DbQuery::run(m_db, QStringLiteral("DELETE FROM ") + m_tableName);
    if (!run)
        return Result<void>::fail(run.error());
    return Result<void>::ok();
}

Result<qint64> MachineLogDao::cleanMachineLog(const QString &placeId)
{
    Result<QSqlQuery> run =
        DbQuery::run(m_db, QStringLiteral("DELETE FROM ") + m_tableName + QStringLiteral(" WHERE placeId = ?"), {placeId});
    if (!run)
        return Result<qint64>::fail(run.error());
    return Result<qint64>::ok(run.value().numRowsAffected());
}

namespace {

// Takes the query's result whole, so a failed query passes straight through. The value is found by
// name, so the SELECT must call its column "count".
Result<qint64> readCount(Result<QSqlQuery> run)
{
    if (!run)
        return Result<qint64>::fail(run.error());
    QSqlQuery query = std::move(run).value();
    if (!query.next())
        return Result<qint64>::fail(QStringLiteral("the count returned no row"));
    return Result<qint64>::ok(query.value(QStringLiteral("count")).toLongLong());
}

} // namespace

Result<qint64> MachineLogDao::selectCount() const
{
    return readCount(DbQuery::run(m_db, QStringLiteral("SELECT COUNT(*) AS count FROM ") + m_tableName));
}

Result<qint64> MachineLogDao::selectCount(const QString &placeId) const
{
    // Marks first: a write between them and the count only makes the kept count look stale.
    const std::optional<ChangeMarks> marks = ChangeMarks::read(m_db);
    Result<qint64> count = readCount(DbQuery::run(
        m_db, QStringLiteral("SELECT COUNT(*) AS count FROM ") + m_tableName + QStringLiteral(" WHERE placeId = ?"),
        {placeId}));
    // One count is kept at a time, so counting another place replaces it. If the count or the
    // marks fail, the earlier one stays, still guarded by its own marks.
    if (count && marks)
        m_keptCount = KeptCount{placeId, count.value(), *marks};
    return count;
}

Result<MachineLogModel> MachineLogDao::selectById(qint64 id) const
{
    const QString sql = QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE id = ? LIMIT 1");
    const QVariantList values{id};
    logger.i(QStringLiteral(u"要查询的SQL: ") + DbQuery::describe(sql, values));
    Result<QList<MachineLogModel>> rows = _select(sql, values);
    if (!rows)
        return Result<MachineLogModel>::fail(rows.error());
    // An unknown id is a failure here, whereas the search for the oldest record reports an empty
    // result as success.
    if (rows.value().isEmpty())
        return Result<MachineLogModel>::fail(QStringLiteral("No element: no machine record with id %1").arg(id));
    return Result<MachineLogModel>::ok(rows.value().first());
}

// The count is an upper limit: fewer matches give a shorter list. An action other than "1" or "2"
// gives an empty list without a query.
Result<QList<MachineLogModel>> MachineLogDao::getRandomMachineLogList(const QString &placeId, const QString &action,
                                                                      int count) const
{
    QString sql;
    QVariantList values;
    const QString from = QStringLiteral("SELECT * FROM ") + m_tableName;
    if (action == QLatin1String("1")) {
        sql = from + QStringLiteral(" WHERE placeId = ? AND systemstatu LIKE ? ORDER BY RANDOM() LIMIT ?");
        values = {placeId, QStringLiteral("%In Work%"), count};
    } else if (action == QLatin1String("2")) {
        // ORDER BY RANDOM() cannot follow a UNION directly: the union is a sub-select.
        sql = QStringLiteral("SELECT * FROM (") + from
              + QStringLiteral(" WHERE placeId = ? AND softoff = ? AND cpu <> ? UNION ") + from
              + QStringLiteral(" WHERE placeId = ? AND softoff = ? AND systemstatu LIKE ? AND cpu = ?)"
                               " ORDER BY RANDOM() LIMIT ?");
        // Eight values for eight placeholders, three for the first half, four for the second, then
        // the limit. In LIKE the underscore stands for any one character, so "In Idle" matches as
        // well as "In_Idle". A row whose cpu is NULL meets neither cpu condition and is left out.
        values = {placeId,
                  QStringLiteral("5"),
                  QStringLiteral("V410"),
                  placeId,
                  QStringLiteral("4"),
                  QStringLiteral("%In_Idle%"),
                  QStringLiteral("V410"),
                  count};
    } else {
        return Result<QList<MachineLogModel>>::ok({});
    }
    logger.i(QStringLiteral(u"要查询的随机SQL: ") + DbQuery::describe(sql, values));
    return _select(sql, values);
}

Result<std::optional<MachineLogModel>> MachineLogDao::selectOneByTime(const QString &placeId) const
{
    // SQLite sorts NULL before any value, so a record without an updateAt comes ahead of the
    // oldest dated one.
    const QString sql =
        QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE placeId = ? ORDER BY updateAt ASC LIMIT 1");
    const QVariantList values{placeId};
    logger.i(QStringLiteral(u"查询最远一条时间的数据SQL: ") + DbQuery::describe(sql, values));
    Result<QList<MachineLogModel>> rows = _select(sql, values);
    if (!rows)
        return Result<std::optional<MachineLogModel>>::fail(rows.error());
    if (rows.value().isEmpty())
        return Result<std::optional<MachineLogModel>>::ok(std::nullopt);
    return Result<std::optional<MachineLogModel>>::ok(rows.value().first());
}

Result<QList<double>> MachineLogDao::getAllPowerAsc() const
{
    // The rates are stored in TH/s, as the report shows them. The cast reads a text as the
    // number it starts with (0 for none), so ROUND never meets a text.
    const QString sql = QStringLiteral("SELECT ROUND(CAST(IFNULL(ghsspd, 0) AS REAL), 1) AS power FROM ") + m_tableName;
    Result<QSqlQuery> run = DbQuery::run(m_db, sql);
    if (!run)
        return Result<QList<double>>::fail(run.error());
    logger.i(QStringLiteral(u"查询完毕"));
    QSqlQuery query = std::move(run).value();
    QList<double> powers;
    while (query.next()) {
        const QVariant value = query.value(0);
        const QString text = value.isNull() ? QString() : value.toString().trimmed();
        // A blank or unreadable value counts as 0, so the list keeps one entry per record. A
        // stored 13.46 arrives here already rounded to 13.5.
        powers.append(text.isEmpty() ? 0.0 : text.toDouble());
    }
    // The statement asks for no order, so the ascending one is made here, over the records of all
    // places.
    std::sort(powers.begin(), powers.end());
    return Result<QList<double>>::ok(std::move(powers));
}
