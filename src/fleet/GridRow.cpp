/*
 * Finds cells by a linear scan over the row, in which the first cell with the key counts, for
 * reading and writing alike.
 */
#include "GridRow.h"

QVariant GridRow::value(QStringView key) const
{
    for (const Cell &cell : cells) {
        if (cell.columnName == key)
            return cell.value;
    }
    return {};
}

std::optional<QString> GridRow::optionalText(QStringView key) const
{
    const QVariant cell = value(key);
    return cell.isNull() ? std::nullopt : std::optional<QString>(cell.toString());
}

bool GridRow::setValue(QStringView key, const QVariant &value)
{
    for (Cell &cell : cells) {
        if (cell.columnName == key) {
            cell.value = value;
            return true;
        }
    }
    return false;
}

qint64 GridRow::id() const
{
    bool ok = false;
    // A row without an "id" cell yields a null value, which fails the conversion and so ends as
    // -1.
    const qint64 id = value(u"id").toLongLong(&ok);
    return ok ? id : -1;
}

QString GridRow::bareAddress(const QString &ipCell)
{
    return ipCell.section(QLatin1Char('-'), 0, 0);
}
