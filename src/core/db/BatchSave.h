#pragma once

#include "core/util/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

// The stores' batch save: one prepared statement, run once per row, in slices of 100 rows
// with one transaction per slice. A failing slice is rolled back and logged, and ends the
// save; the slices before it stay stored. Logged before and after with the count and the
// elapsed milliseconds.
class BatchSave
{
public:
    static constexpr qsizetype sliceSize = 100;

    BatchSave() = delete;

    // rowValues(i) gives the values bound for row i.
    static Result<bool> run(const QSqlDatabase &db, const QString &tableName, const QString &statement,
                            qsizetype rowCount, const std::function<QVariantList(qsizetype)> &rowValues);
};
