/*
 * Flattens the selected ranges into row numbers, sorting before std::unique because it drops only
 * neighbouring repeats: ranges 3-4 and 1-3 give 1, 2, 3, 4.
 */
#include "SelectionRows.h"

#include <algorithm>

QList<int> SelectionRows::of(const QItemSelection &selection)
{
    QList<int> rows;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
