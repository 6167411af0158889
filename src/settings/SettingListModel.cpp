/*
 * Serves a flat, read-only table of text to a Qt view. The columns are fixed at construction,
 * while setRows replaces the rows as a whole.
 */
#include "SettingListModel.h"

#include "core/i18n/Translator.h"

SettingListModel::SettingListModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void SettingListModel::setRows(QList<QStringList> rows)
{
    // The swap must sit between the two reset calls, so that views drop their old indexes and read
    // the new counts.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SettingListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SettingListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant SettingListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QStringList &cells = m_rows.at(index.row());
    // A row of three texts under five columns has no data in columns 3 and 4.
    if (index.column() >= cells.size())
        return {};
    const QString &text = cells.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        if (m_columns.at(index.column()).tooltip && !text.isEmpty())
            return text;
        return {};
    default:
        return {};
    }
}

QVariant SettingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return Translator::instance().translate(m_columns.at(section).titleKey);
    // The untranslated key identifies a column whatever the interface language.
    if (role == TitleKeyRole)
        return m_columns.at(section).titleKey;
    return {};
}
