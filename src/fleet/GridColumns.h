#pragma once

#include "core/model/ColumnPropertiesModel.h"
#include "core/model/CustomColumnsModel.h"

#include <QHash>
#include <QList>
#include <QString>

// The 27 column keys of the fleet grid: headers, visibility, sorting and minimum widths.
class GridColumns
{
public:
    // What the grid needs of one column.
    struct Column
    {
        QString name; // the key
        QString header;
        bool visible = true;
        double minWidth = 100;
        bool allowSorting = false;
    };

    GridColumns() = delete;

    // The header of a key, with the unit text (" °C " or " °F ") in the temperature
    // headers; "None" for a key outside the 27.
    static QString header(const QString &key, const QString &tempUnit);
    // Whether the column of that key is shown under these switches; a key outside the 27
    // is shown.
    static bool visible(const QString &key, const CustomColumnsModel &switches);
    // The sorting flag and minimum width of every key.
    static QHash<QString, ColumnPropertiesModel> properties();
};
