#pragma once

#include "core/util/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Writes one worksheet (under the writer's default name) to an .xlsx file: a header row of
// texts, then one row per entry. A QDateTime value becomes a date-time cell shown as
// "yyyy-mm-dd HH:mm:ss" in its local time; every other value is written as its text, cut with
// a visible marker where it is longer than a cell may hold.
class ExcelExporter
{
public:
    ExcelExporter() = delete;

    static constexpr qsizetype maxCellChars = 32767;

    static Result<void> write(const QString &path, const QStringList &headers, const QList<QVariantList> &rows);
    // The text as a cell holds it.
    static QString cellText(const QString &text);
};
