#pragma once

#include "core/util/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Writes one worksheet (under the writer's default name) to an .xlsx file: a header row of
// texts, then one row per entry. A QDateTime value becomes a date-time cell shown as
// "yyyy-mm-dd HH:mm:ss" in its local time; every other value is written as its text.
class ExcelExporter
{
public:
    ExcelExporter() = delete;

    static Result<bool> write(const QString &path, const QStringList &headers, const QList<QVariantList> &rows);
};
