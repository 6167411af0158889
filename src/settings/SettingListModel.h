#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <utility>

// The rows of one settings list: a column per title key, translated when asked for (a
// language change rebuilds the lists), and a line of text per cell. A row gives texts for its leading columns only; the cells after them hold
// no data, so the view can put the row's actions there.
class SettingListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The untranslated key of a column's title.
    static constexpr int TitleKeyRole = Qt::UserRole + 1;

    struct Column
    {
        QString titleKey;
        // False for a cell whose text must never reach a tooltip (a masked password).
        bool tooltip = true;
    };

    explicit SettingListModel(QList<Column> columns, QObject *parent = nullptr);

    void setRows(QList<QStringList> rows);
    // One row per entry of `entries`, its texts given by `cells(entry)`.
    template <typename Entry, typename Cells>
    void setRows(const QList<Entry> &entries, Cells cells)
    {
        QList<QStringList> rows;
        rows.reserve(entries.size());
        for (const Entry &entry : entries)
            rows.append(cells(entry));
        setRows(std::move(rows));
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the cell's text; ToolTipRole: the whole text, when the column allows it
    // and the text is not empty.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    QList<QStringList> m_rows;
};
