#pragma once

#include "core/model/MachineLogModel.h"
#include "core/util/Result.h"
#include "fleet/GridRow.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <optional>

// The fleet grid's row source: the rows of one page of the current farm's machine records,
// one cell per key of `columnOrder`. It never pages by itself: every load replaces the held
// rows with what the store gives for a page number and size. Loads reset the model, so a
// selection the controller keeps across pages is re-applied afterwards.
class PcTableDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Reads one page (from 1) of the current farm's records, with an optional address search.
    using PageReader = std::function<Result<QList<MachineLogModel>>(int page, int pageSize, const QString &search)>;

    // The raw cell value (a number stays a number); DisplayRole gives its text.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit PcTableDataSource(PageReader reader = {}, QObject *parent = nullptr);

    void setPageReader(PageReader reader) { m_reader = std::move(reader); }

    const QStringList &columnOrder() const { return m_columnOrder; }
    // Takes the key list for the rows built from now on, and rebuilds the grid's columns.
    void setColumnOrder(const QStringList &order);
    // Moves the key at `from` to `to`, in the order and in every held row.
    void moveColumn(int from, int to);

    const QList<GridRow> &rows() const { return m_rows; }

    // Page `pageIndex` of `pageSize` records without a search. A failed read logs and
    // leaves the rows as they were.
    Result<bool> fetchInitialData(int pageIndex, int pageSize);
    // The same with an optional address search; no log line on success.
    Result<bool> loadPage(int pageIndex, int pageSize, const QString &searchContent = {});
    // Shows the records of page `pageIndex` of `pageSize`, read elsewhere (a scan reads its
    // pages on the database thread).
    void showRecords(int pageIndex, int pageSize, const QList<MachineLogModel> &records);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Result<int> load(int pageIndex, int pageSize, const QString &search);
    // tempUnit: the preference's value, read once per load.
    GridRow buildRow(const MachineLogModel &record, qint64 sequence, std::optional<int> tempUnit) const;
    QVariant _cellValue(const MachineLogModel &record, const QString &key, qint64 sequence,
                        std::optional<int> tempUnit) const;
    static QString _parseIpColor(const MachineLogModel &record);

    PageReader m_reader;
    QStringList m_columnOrder;
    QList<GridRow> m_rows;
};
