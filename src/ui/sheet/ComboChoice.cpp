/*
 * Watches the selection of a drop-down's list and, while that list is closed, turns a newly
 * selected row into the drop-down's current item and reports it as chosen.
 */
#include "ComboChoice.h"

#include "ui/sheet/ComboItemsAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>

namespace ComboChoice {

void follow(QComboBox *box)
{
    ComboItemsAccessible::installFactory();
    QAbstractItemView *list = box->view();
    if (!list || !list->selectionModel())
        return;
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, box,
                     [box, list](const QItemSelection &selected) {
                         if (list->isVisible() || selected.indexes().isEmpty())
                             return;
                         const int row = selected.indexes().constFirst().row();
                         // Selecting the row that is already current reports nothing.
                         if (row == box->currentIndex() || !box->isEnabled())
                             return;
                         box->setCurrentIndex(row);
                         // setCurrentIndex() does not emit the activated signals, which Qt keeps
                         // for a user's choice, so they are sent here, after the index has
                         // changed.
                         emit box->activated(row);
                         emit box->textActivated(box->itemText(row));
                     });
}

} // namespace ComboChoice
