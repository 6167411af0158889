#pragma once

#include <QItemSelection>
#include <QList>

// The rows a selection touches, in the order the view shows them, each once: a selection
// made at once (select-all, a range) keeps the table's order.
class SelectionRows
{
public:
    SelectionRows() = delete;

    static QList<int> of(const QItemSelection &selection);
};
