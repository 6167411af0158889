#pragma once

#include <QList>
#include <QString>

// The columns of the compact machine table, in their order. The first three are always
// shown; each of the others has a switch, named by the key the filter bar reports.
class CompactColumns
{
public:
    struct Column
    {
        QString key;       // the record field the column shows
        QString header;    // translation key, or a fixed text
        QString filterKey; // empty for a column that is always shown
        int minimumWidth;  // 0: none
    };

    CompactColumns() = delete;

    static const QList<Column> &all();
    // The fifteen columns that can be hidden, in filter-bar order.
    static QList<Column> optional();
    // The column key of a filter key, or the empty text.
    static QString columnOf(const QString &filterKey);
    // Columns frozen at the left edge while the others scroll.
    static constexpr int frozenCount = 2;
};
