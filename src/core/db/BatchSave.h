#pragma once

#include "core/util/Result.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class SqliteStatement;

// The stores' batch save: one statement prepared once through SQLite's own interface and
// reused for every row, in slices of 100 rows, each slice a savepoint inside the batch's one
// transaction. A failing slice is rolled back and logged, and ends the save; the slices
// before it stay stored. Logged before and after with the count and the
// elapsed milliseconds.
class BatchSave
{
public:
    static constexpr qsizetype sliceSize = 100;

    BatchSave() = delete;

    // bindRow(statement, i) binds the values of row i; they must stay unchanged until the
    // save returns.
    static Result<void> run(const QSqlDatabase &db, const QString &tableName, const QString &statement,
                            qsizetype rowCount, const std::function<void(SqliteStatement &, qsizetype)> &bindRow);
};
