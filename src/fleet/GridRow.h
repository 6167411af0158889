#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

// One row of the fleet grid: one cell per column key, in the column order. The cells "id",
// "sequence" and "updateAt" hold whole numbers (qlonglong), the others texts; an absent
// value is a null QVariant.
class GridRow
{
public:
    struct Cell
    {
        QString columnName;
        QVariant value;

        bool operator==(const Cell &other) const = default;
    };

    QList<Cell> cells;

    // The value of the cell with that key; a null QVariant when the row has none.
    QVariant value(QStringView key) const;
    QString text(QStringView key) const { return value(key).toString(); }
    // The cell's text; none when the record holds no value there (an empty text stays one).
    std::optional<QString> optionalText(QStringView key) const;
    // Sets the cell with that key; false when the row has none.
    bool setValue(QStringView key, const QVariant &value);
    // The record id ("id" cell), or -1.
    qint64 id() const;
    // The address without the alarm suffix: the text before the first "-".
    static QString bareAddress(const QString &ipCell);

    bool operator==(const GridRow &other) const = default;
};
