#include "ComboChoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>

namespace ComboChoice {

void follow(QComboBox *box)
{
    QAbstractItemView *list = box->view();
    if (!list || !list->selectionModel())
        return;
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, box,
                     [box, list](const QItemSelection &selected) {
                         if (list->isVisible() || selected.indexes().isEmpty())
                             return;
                         const int row = selected.indexes().constFirst().row();
                         if (row == box->currentIndex() || !box->isEnabled())
                             return;
                         box->setCurrentIndex(row);
                         emit box->activated(row);
                         emit box->textActivated(box->itemText(row));
                     });
}

} // namespace ComboChoice
