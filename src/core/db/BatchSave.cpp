#include "core/db/BatchSave.h"

#include <chrono>

#include <QSqlError>

#include "core/db/DatabaseFile.h"
#include "core/db/SqliteStatement.h"
#include "core/log/Logger.h"

namespace {

qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The statements that open, keep and undo one slice inside the batch's transaction.
struct SliceMarks
{
    SqliteStatement open;
    SqliteStatement keep;
    SqliteStatement undo;

    static Result<SliceMarks> prepare(const QSqlDatabase &db)
    {
        Result<SqliteStatement> open = SqliteStatement::prepare(db, QStringLiteral("SAVEPOINT batch_slice"));
        Result<SqliteStatement> keep = SqliteStatement::prepare(db, QStringLiteral("RELEASE batch_slice"));
        Result<SqliteStatement> undo = SqliteStatement::prepare(db, QStringLiteral("ROLLBACK TO batch_slice"));
        for (const Result<SqliteStatement> *prepared : {&open, &keep, &undo}) {
            if (!*prepared)
                return Result<SliceMarks>::fail(prepared->error());
        }
        return Result<SliceMarks>::ok(
            SliceMarks{std::move(open).value(), std::move(keep).value(), std::move(undo).value()});
    }
};

// Runs rows [from, to) as one slice; a failure undoes the slice alone.
Result<void> saveSlice(SqliteStatement &insert, SliceMarks &marks, qsizetype from, qsizetype to,
                       const std::function<void(SqliteStatement &, qsizetype)> &bindRow)
{
    if (const Result<void> opened = marks.open.run(); !opened)
        return opened;
    for (qsizetype row = from; row < to; ++row) {
        bindRow(insert, row);
        const Result<void> done = insert.run();
        if (!done) {
            const Result<void> undone = marks.undo.run();
            const Result<void> released = marks.keep.run();
            if (!undone)
                return Result<void>::fail(done.error() + QStringLiteral("; the slice cannot be undone: ") + undone.error());
            if (!released)
                return Result<void>::fail(done.error() + QStringLiteral("; the savepoint cannot be released: ") + released.error());
            return done;
        }
    }
    return marks.keep.run();
}

// The reason SQLite gave for the connection's last failure ("database or disk is full"), or
// `fallback` when it gave none.
QString sqliteReason(const QSqlDatabase &connection, const QString &fallback)
{
    const QString reason = connection.lastError().databaseText().trimmed();
    return reason.isEmpty() ? fallback : reason;
}

} // namespace

struct BatchSave::Prepared
{
    SqliteStatement insert;
    SliceMarks marks;
};

BatchSave::BatchSave(const QSqlDatabase &db, QString tableName, QString statement)
    : m_db(db)
    , m_tableName(std::move(tableName))
    , m_statement(std::move(statement))
{
}

BatchSave::~BatchSave() = default;

Result<void> BatchSave::run(const QSqlDatabase &db, const QString &tableName, const QString &statement,
                            qsizetype rowCount, const BindRow &bindRow)
{
    BatchSave once(db, tableName, statement);
    return once.run(rowCount, bindRow);
}

Result<void> BatchSave::run(qsizetype rowCount, const BindRow &bindRow)
{
    const QString count = QString::number(rowCount);
    logger.i(QStringLiteral(u"准备保存") + m_tableName + QStringLiteral(u", 数量: [") + count
             + QStringLiteral(u"], 开始计时 ... "));
    const qint64 start = nowMicros();

    if (rowCount > 0) {
        if (!m_prepared) {
            Result<SqliteStatement> prepared = SqliteStatement::prepare(m_db, m_statement);
            Result<SliceMarks> marks =
                prepared ? SliceMarks::prepare(m_db) : Result<SliceMarks>::fail(prepared.error());
            if (!marks) {
                logger.i(QStringLiteral(u"保存数据失败: ") + m_tableName + QStringLiteral(u", 错误: ") + marks.error());
                return Result<void>::fail(marks.error());
            }
            m_prepared = std::make_unique<Prepared>(Prepared{std::move(prepared).value(), std::move(marks).value()});
        }
        SqliteStatement &insert = m_prepared->insert;
        SliceMarks &sliceMarks = m_prepared->marks;
        // One transaction for the batch, each slice inside it undone on its own: the pages
        // touched by many slices are written once, and a failing slice still loses only
        // itself and what comes after it.
        QSqlDatabase connection = m_db;
        if (!connection.transaction()) {
            const QString error = sqliteReason(connection, QStringLiteral("cannot begin a transaction"));
            logger.i(QStringLiteral(u"保存数据失败: ") + m_tableName + QStringLiteral(u", 错误: ") + error);
            return Result<void>::fail(error);
        }
        Result<void> saved = Result<void>::ok();
        qsizetype failedFrom = 0;
        for (qsizetype from = 0; from < rowCount && saved; from += sliceSize) {
            saved = saveSlice(insert, sliceMarks, from, qMin(from + sliceSize, rowCount), bindRow);
            failedFrom = from;
        }
        // The rows went into the file the first of them found: one deleted or replaced since
        // would take the whole batch with it, so none of it counts as saved.
        if (const Result<void> inPlace = DatabaseFile::checkInPlace(SqliteStatement::handle(connection)); !inPlace) {
            connection.rollback();
            saved = inPlace;
            failedFrom = 0;
        } else if (!connection.commit()) {
            saved = Result<void>::fail(sqliteReason(connection, QStringLiteral("cannot commit the transaction")));
            connection.rollback();
            failedFrom = 0;
        }
        if (!saved) {
            logger.i(QStringLiteral(u"保存数据失败: ") + m_tableName + QStringLiteral(u", 自第 [")
                     + QString::number(failedFrom) + QStringLiteral(u"] 条起的分片已回滚, 错误: ") + saved.error());
            return saved;
        }
    }

    const qint64 elapsedMs = nowMicros() / 1000 - start / 1000;
    logger.i(QStringLiteral(u"保存数据完毕, 数量: [") + count + QStringLiteral(u"], 共计耗时: [")
             + QString::number(elapsedMs) + QStringLiteral(u"]ms "));
    return Result<void>::ok();
}
