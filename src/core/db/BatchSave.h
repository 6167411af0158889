#pragma once

#include "core/util/Result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class SqliteStatement;

// The stores' batch save: one statement prepared once through SQLite's own interface and
// reused for every row, in slices of 100 rows, each slice a savepoint inside the batch's one
// transaction. A failing slice is rolled back and logged, and ends the save; the slices
// before it stay stored. Logged before and after with the count and the
// elapsed milliseconds.
//
// An instance keeps its statements once prepared, for the saves that follow on the same
// connection: preparing a statement of a hundred columns costs as much as storing a few rows,
// and a scan saves a small batch every few milliseconds. It must be gone before its
// connection closes.
class BatchSave
{
public:
    static constexpr qsizetype sliceSize = 100;

    using BindRow = std::function<void(SqliteStatement &, qsizetype)>;

    BatchSave(const QSqlDatabase &db, QString tableName, QString statement);
    ~BatchSave();
    BatchSave(const BatchSave &) = delete;
    BatchSave &operator=(const BatchSave &) = delete;

    // bindRow(statement, i) binds the values of row i; they must stay unchanged until the
    // save returns.
    Result<void> run(qsizetype rowCount, const BindRow &bindRow);

    // One save with statements prepared for it alone.
    static Result<void> run(const QSqlDatabase &db, const QString &tableName, const QString &statement,
                            qsizetype rowCount, const BindRow &bindRow);

private:
    struct Prepared;

    QSqlDatabase m_db;
    QString m_tableName;
    QString m_statement;
    std::unique_ptr<Prepared> m_prepared;
};
