/*
 * Treats the layout's last item as a fixed end: clearing stops before it and appending inserts
 * ahead of it.
 */
#include "CompactRows.h"

#include <QVBoxLayout>
#include <QWidget>

void CompactRows::clear(QVBoxLayout *rows)
{
    while (rows->count() > 1) {
        QLayoutItem *item = rows->takeAt(0);
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        // A taken item belongs to the caller, and deleting it leaves its widget alive.
        delete item;
    }
}

void CompactRows::append(QVBoxLayout *rows, QWidget *row)
{
    rows->insertWidget(rows->count() - 1, row);
}
