#pragma once

#include "core/model/MachineLogModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class HomeViewModel;

// Rows of the compact machine table: its own copy of the home list, one row per record,
// eighteen columns. A row keeps the record it shows, so a tap opens that record whatever
// the home list has become since.
class MachineLogDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Finds the home view model by type and takes its list.
    explicit MachineLogDataSource(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record the row shows, or none out of range.
    std::optional<MachineLogModel> record(int row) const;
    static QString cellText(const MachineLogModel &record, const QString &key);

    // Takes the home list again.
    void updateDataSource();
    // Loads the next page (with the home page's search text) and appends its rows.
    void handleLoadMoreRows();
    // Takes the home list again after a pull-down.
    void handleRefresh();

private:
    void rebuildRows();

    QPointer<HomeViewModel> m_homeController;
    QList<MachineLogModel> m_rows;
};
