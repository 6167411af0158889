#include "core/db/BatchSave.h"

#include <QSqlQuery>

#include <chrono>

#include "core/db/DbQuery.h"
#include "core/log/Logger.h"

namespace {

qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs rows [from, to) in one transaction; rolls back on any failure.
Result<bool> saveSlice(QSqlDatabase db, QSqlQuery &insert, qsizetype from, qsizetype to,
                       const std::function<QVariantList(qsizetype)> &rowValues)
{
    if (!db.transaction())
        return Result<bool>::fail(QStringLiteral("cannot begin a transaction"));
    for (qsizetype row = from; row < to; ++row) {
        const Result<bool> done = DbQuery::exec(insert, rowValues(row));
        if (!done) {
            db.rollback();
            return done;
        }
    }
    if (!db.commit()) {
        db.rollback();
        return Result<bool>::fail(QStringLiteral("cannot commit the transaction"));
    }
    return Result<bool>::ok(true);
}

} // namespace

Result<bool> BatchSave::run(const QSqlDatabase &db, const QString &tableName, const QString &statement,
                            qsizetype rowCount, const std::function<QVariantList(qsizetype)> &rowValues)
{
    const QString count = QString::number(rowCount);
    logger.i(QStringLiteral(u"准备保存") + tableName + QStringLiteral(u", 数量: [") + count
             + QStringLiteral(u"], 开始计时 ... "));
    const qint64 start = nowMicros();

    if (rowCount > 0) {
        Result<QSqlQuery> prepared = DbQuery::prepare(db, statement);
        if (!prepared) {
            logger.i(QStringLiteral(u"保存数据失败: ") + tableName + QStringLiteral(u", 错误: ") + prepared.error());
            return Result<bool>::fail(prepared.error());
        }
        QSqlQuery insert = std::move(prepared).value();
        for (qsizetype from = 0; from < rowCount; from += sliceSize) {
            const Result<bool> done = saveSlice(db, insert, from, qMin(from + sliceSize, rowCount), rowValues);
            if (!done) {
                logger.i(QStringLiteral(u"保存数据失败: ") + tableName + QStringLiteral(u", 自第 [")
                         + QString::number(from) + QStringLiteral(u"] 条起的分片已回滚, 错误: ") + done.error());
                return done;
            }
        }
    }

    const qint64 elapsedMs = nowMicros() / 1000 - start / 1000;
    logger.i(QStringLiteral(u"保存数据完毕, 数量: [") + count + QStringLiteral(u"], 共计耗时: [")
             + QString::number(elapsedMs) + QStringLiteral(u"]ms "));
    return Result<bool>::ok(true);
}
