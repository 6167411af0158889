#pragma once

#include "core/model/MachineLogModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class HomeViewModel;

// Rows of the compact machine table: the home list, one row per record, eighteen columns.
// It follows every reload of the list (a page loaded at the end adds rows, any other change
// resets them), so the table lists exactly what the home page holds; a row keeps the record
// it shows until then, so a tap opens that record.
class MachineLogDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Finds the home view model by type, takes its list and follows it.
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
    // Loads the next page (with the home page's search text); its rows are added.
    void handleLoadMoreRows();
    // Reloads the first page (with the home page's search text) and shows it.
    void handleRefresh();

private:
    void onHomeUpdated(const QStringList &ids);
    // Takes the home list: rows added at the end when it only grew, else all rows anew.
    void followHomeList();

    QPointer<HomeViewModel> m_homeController;
    QList<MachineLogModel> m_rows;
};
