/*
 * Writes a header row and data rows to a workbook through libxlsxwriter. Cells are written until
 * the first error, which stops all later writing; the workbook is then closed in either case, and
 * the outcome joins the cell error with the closing error. Dates pass through toExcel, everything
 * else through cellText.
 */
#include "ExcelExporter.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

namespace {

lxw_datetime toExcel(const QDateTime &time)
{
    // An Excel date cell carries no time zone, so the time is made local before it is split.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // Whole seconds, as the number format shows them (Excel would round a fraction up).
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), double(clock.second())};
}

QString failure(const QString &path, lxw_error error)
{
    return QStringLiteral("cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

QString ExcelExporter::cellText(const QString &text)
{
    // The writer counts characters as code points; Excel's bound is the same figure.
    if (text.size() <= maxCellChars)
        return text;
    const QString marker = QStringLiteral(u"…[已截断, 共 %1 字符]").arg(text.size());
    // The marker counts towards the limit. For 40000 characters it is 18 long, so 32749 are kept
    // and the result is exactly 32767.
    qsizetype keep = maxCellChars - marker.size();
    // Never half of a surrogate pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + marker;
}

Result<void> ExcelExporter::write(const QString &path, const QStringList &headers, const QList<QVariantList> &rows)
{
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(fileName.constData());
    if (!workbook)
        return Result<void>::fail(failure(path, LXW_ERROR_MEMORY_MALLOC_FAILED));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd HH:mm:ss");

    lxw_error error = LXW_NO_ERROR;
    // The shared error is tested before each cell, so the first failure is the one kept for the
    // report.
    auto writeRow = [&](lxw_row_t r, const QVariantList &values) {
        for (qsizetype c = 0; c < values.size() && error == LXW_NO_ERROR; ++c) {
            const QVariant &value = values.at(c);
            const auto column = static_cast<lxw_col_t>(c);
            // The stored type decides, not the look of the text: a string that reads like a date
            // stays a string.
            if (value.metaType().id() == QMetaType::QDateTime) {
                lxw_datetime time = toExcel(value.toDateTime());
                error = worksheet_write_datetime(sheet, r, column, &time, dateFormat);
            } else {
                error = worksheet_write_string(sheet, r, column, cellText(value.toString()).toUtf8().constData(), nullptr);
            }
        }
    };
    QVariantList headerRow;
    for (const QString &header : headers)
        headerRow.append(header);
    // Row 0 holds the headers, so entry r goes to sheet row r + 1.
    writeRow(0, headerRow);
    for (qsizetype r = 0; r < rows.size() && error == LXW_NO_ERROR; ++r)
        writeRow(static_cast<lxw_row_t>(r + 1), rows.at(r));

    // Closing also frees the workbook, so it runs whether or not a cell failed.
    const lxw_error closed = workbook_close(workbook);
    if (error != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        // A failed export should not leave a partial workbook behind. The cell error is reported
        // ahead of the closing one, as it came first.
        QFile::remove(path);
        return Result<void>::fail(failure(path, error != LXW_NO_ERROR ? error : closed));
    }
    return Result<void>::ok();
}
