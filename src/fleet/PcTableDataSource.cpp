/*
 * Turns machine records into a Qt table model. Both fetch methods go through load, which calls the
 * page reader and hands the records to showRecords; records read elsewhere enter at showRecords
 * directly. One cell per key of m_columnOrder is built there, and data formats the stored values
 * when a view asks. Header and cells are matched by position alone, so the key order and the held
 * rows have to stay in step.
 */
#include "PcTableDataSource.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/HiConstant.h"
#include "core/log/Logger.h"
#include "fleet/FleetCellFormat.h"

PcTableDataSource::PcTableDataSource(PageReader reader, QObject *parent)
    : QAbstractTableModel(parent)
    , m_reader(std::move(reader))
    , m_columnOrder(HiConstant::initialColumnOrder())
{
}

void PcTableDataSource::setColumnOrder(const QStringList &order)
{
    // The held rows keep the cells they were built with; a load has to follow before they line up
    // with the new keys.
    beginResetModel();
    m_columnOrder = order;
    endResetModel();
}

void PcTableDataSource::moveColumn(int from, int to)
{
    const int count = static_cast<int>(m_columnOrder.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    beginResetModel();
    // The key lands at index `to` and those between shift by one: a, b, c, d moved from 0 to 2
    // becomes b, c, a, d. Every row gets the same move.
    m_columnOrder.move(from, to);
    for (GridRow &row : m_rows) {
        // A row built under a shorter order may lack one of the positions, and QList::move needs
        // both to exist.
        if (from < row.cells.size() && to < row.cells.size())
            row.cells.move(from, to);
    }
    endResetModel();
}

Result<bool> PcTableDataSource::fetchInitialData(int pageIndex, int pageSize)
{
    const Result<int> loaded = load(pageIndex, pageSize, {});
    if (!loaded)
        return Result<bool>::fail(loaded.error());
    logger.i(QStringLiteral(u"PcTableDataSource 数据源刷新 : count = ") + QString::number(loaded.value()));
    return Result<bool>::ok(true);
}

Result<bool> PcTableDataSource::loadPage(int pageIndex, int pageSize, const QString &searchContent)
{
    const Result<int> loaded = load(pageIndex, pageSize, searchContent);
    if (!loaded)
        return Result<bool>::fail(loaded.error());
    return Result<bool>::ok(true);
}

Result<int> PcTableDataSource::load(int pageIndex, int pageSize, const QString &search)
{
    if (!m_reader)
        return Result<int>::fail(QStringLiteral("no page reader"));
    const Result<QList<MachineLogModel>> records = m_reader(pageIndex, pageSize, search);
    if (!records) {
        logger.i(QStringLiteral(u"PcTableDataSource 加载失败: ") + records.error());
        return Result<int>::fail(records.error());
    }
    // Reached only after a successful read, which is why a failure leaves the old rows on show.
    showRecords(pageIndex, pageSize, records.value());
    return Result<int>::ok(static_cast<int>(m_rows.size()));
}

void PcTableDataSource::showRecords(int pageIndex, int pageSize, const QList<MachineLogModel> &records)
{
    QList<GridRow> rows;
    rows.reserve(records.size());
    // Numbers run on across pages: page 3 of 50 starts at (3 - 1) * 50 + 1 = 101. A page below 1
    // counts as page 1, and the product is taken in 64 bits so that a large page cannot overflow
    // an int.
    const qint64 first = qint64(std::max(pageIndex, 1) - 1) * pageSize + 1;
    // One reading of the unit for the whole page.
    const std::optional<int> tempUnit = HiCache::getInstance().get<int>(PrefKeys::tempUnitKey);
    for (qsizetype i = 0; i < records.size(); ++i)
        rows.append(buildRow(records.at(i), first + i, tempUnit));
    // The new rows are complete before the reset begins, so views never read a half-built page.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

GridRow PcTableDataSource::buildRow(const MachineLogModel &record, qint64 sequence, std::optional<int> tempUnit) const
{
    GridRow row;
    row.cells.reserve(m_columnOrder.size());
    for (const QString &key : m_columnOrder)
        row.cells.append({key, _cellValue(record, key, sequence, tempUnit)});
    return row;
}

// The value of one cell. Keys outside the record's fields give an empty text.
QVariant PcTableDataSource::_cellValue(const MachineLogModel &record, const QString &key, qint64 sequence,
                                       std::optional<int> tempUnit) const
{
    // The order of the tests decides: the row number and the marked address come first, then
    // derived values, and a plain record field last.
    if (key == u"sequence")
        return sequence;
    if (key == u"ip")
        return _parseIpColor(record);
    if (std::optional<QVariant> derived = FleetCellFormat::derivedValue(record, key, tempUnit))
        return *derived;
    const MachineLogModel::Field *field = MachineLogModel::field(key);
    if (!field)
        return QString();
    return record.value(*field);
}

// The address, with "-pool" for a pool alarm, else "-temp" for a temperature alarm.
QString PcTableDataSource::_parseIpColor(const MachineLogModel &record)
{
    const QString ip = record.ip.value_or(QString());
    if (!record.execType)
        return ip;
    // The digit may stand anywhere in the text and 1 is tested first, so "2,1" gives the "-pool"
    // form.
    if (record.execType->contains(QLatin1Char('1')))
        return ip + QStringLiteral("-pool");
    if (record.execType->contains(QLatin1Char('2')))
        return ip + QStringLiteral("-temp");
    return ip;
}

int PcTableDataSource::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PcTableDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columnOrder.size());
}

QVariant PcTableDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const GridRow &row = m_rows.at(index.row());
    // The column count comes from the key order, not from this row, so a row can be shorter than
    // the grid.
    if (index.column() >= row.cells.size())
        return {};
    const QVariant &value = row.cells.at(index.column()).value;
    if (role == RawValueRole)
        return value;
    // The cell keeps the stored value (the workers test the machine-type label); only the
    // display translates and formats it.
    const QString &key = row.cells.at(index.column()).columnName;
    switch (role) {
    case Qt::DisplayRole:
        return FleetCellFormat::displayText(key, value);
    case Qt::ToolTipRole: {
        const QString tip = FleetCellFormat::toolTip(key, value);
        // An invalid variant means no tooltip to Qt.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant PcTableDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header text is the key itself, untranslated.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columnOrder.size())
        return m_columnOrder.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
