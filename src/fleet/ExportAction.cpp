/*
 * Exports the selected miners to an Excel file in a folder the operator picks. _export checks the
 * selection, collects keys and headers in column order and asks the view for a folder; its
 * callback leads to _exportExcel, which builds the cells with rowValues, names the file and hands
 * both to ExcelExporter. Keys and headers are parallel lists, matched by index throughout. The
 * outcome is told through alert.
 */
#include "ExportAction.h"

#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "fleet/ExcelExporter.h"
#include "fleet/FleetCellFormat.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/SafeFileName.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>

ExportAction::ExportAction(PcHomeController &controller)
    : QObject(&controller)
    , m_controller(controller)
{
}

QString ExportAction::fileName(const QString &placeName, qint64 nowMs)
{
    // Farm names are typed by operators.
    return SafeFileName::join({Translator::instance().translate(QStringLiteral(u"机器数据")), placeName, QString::number(nowMs)},
                              QStringLiteral(".xlsx"));
}

QVariantList ExportAction::rowValues(const GridRow &row, const QStringList &keys, const QStringList &headers)
{
    // The scan-time column is recognised by its translated header, not its key, so the headers
    // must be in the language in force when this runs.
    const QString scanTime = Translator::instance().translate(QStringLiteral(u"扫描时间"));
    QVariantList values;
    values.reserve(keys.size());
    for (qsizetype j = 0; j < keys.size(); ++j) {
        const QVariant value = row.value(keys.at(j));
        // A missing value is exported as the word null, not as an empty cell.
        const QString text = value.isNull() ? QStringLiteral("null") : value.toString();
        bool isNumber = false;
        // Scan times are milliseconds since the epoch: 1700000000000 becomes 2023-11-14 22:13:20
        // UTC, shown in local time.
        const qint64 ms = text.toLongLong(&isNumber);
        // A scan time that is no number stays its text rather than becoming a wrong date.
        if (j < headers.size() && headers.at(j) == scanTime && isNumber)
            values.append(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
        else if (keys.at(j) == u"machineType" && !value.isNull())
            values.append(FleetCellFormat::displayText(keys.at(j), value));
        else
            values.append(text);
    }
    return values;
}

void ExportAction::_export()
{
    const RowSelection &selection = m_controller.multipleMap();
    QStringList ids;
    for (const qint64 id : selection.ids())
        ids.append(QString::number(id));
    logger.i(QStringLiteral(u"导出 multipleMap = [") + ids.join(QStringLiteral(", ")) + QLatin1Char(']'));
    // Checked before the folder is asked for, so the operator does not pick one for nothing.
    if (selection.isEmpty()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择机器"));
        return;
    }
    const QStringList keys = m_controller.columnOrder();
    QStringList headers;
    for (const QString &key : keys)
        headers.append(m_controller.getColumnName(key));
    if (!m_view)
        return;
    // The callback may run after this object is gone; the guard then reads null and nothing is
    // written.
    const QPointer<ExportAction> guard(this);
    // Rows, keys and headers are captured by value, so a selection or column change while the
    // picker is open does not alter the export.
    m_view->pickFolder(QString(), [guard, rows = selection.rows(), keys, headers](const QString &folder) {
        if (guard && !folder.isEmpty())
            guard->_exportExcel(rows, keys, headers, folder);
    });
}

void ExportAction::_exportExcel(const QList<GridRow> &selection, const QStringList &keys, const QStringList &headers,
                                const QString &folder)
{
    QList<QVariantList> rows;
    rows.reserve(selection.size());
    for (const GridRow &row : selection)
        rows.append(rowValues(row, keys, headers));
    const PlaceService *places = PlaceService::to();
    const QString placeName = places ? places->currentPlaceName() : QString();
    // The current time in milliseconds is part of the name, which keeps repeated exports to one
    // folder apart.
    const QString path = QDir(folder).filePath(fileName(placeName, QDateTime::currentMSecsSinceEpoch()));
    const Result<void> written = ExcelExporter::write(path, headers, rows);
    if (!written) {
        logger.i(LogText::outside(written.error()));
        alert(QStringLiteral(u"错误"), written.error());
        return;
    }
    logger.i(QStringLiteral(u"导出成功, 文件路径: ") + LogText::outside(path));
    // Only the label is translated here, because the path is joined to it and the whole would
    // match no translation key.
    alert(QStringLiteral(u"导出成功"),
          Translator::instance().translate(QStringLiteral(u"文件路径")) + QStringLiteral(": ") + path);
}

// Without a view the message goes to the log, so the outcome of an export is still recorded if the
// view has been unset meanwhile.
void ExportAction::alert(const QString &title, const QString &message)
{
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
