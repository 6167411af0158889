/*
 * Presents the home list as a flat, centred table and keeps its own copy of the rows. Loading and
 * refreshing are passed to HomeViewModel; its updated() signal leads through onHomeUpdated() to
 * followHomeList(), which compares the copy with the new list and reports either added rows or a
 * reset. Cells and headers follow the order of CompactColumns::all().
 */
#include "MachineLogDataSource.h"

#include "compact/CompactColumns.h"
#include "compact/HomeViewModel.h"
#include "compact/SettingViewModel.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "core/helpers/HiUtils.h"

#include <algorithm>

namespace {

bool isFixedHeader(const QString &header)
{
    return header == QLatin1String("ID") || header == QLatin1String("IP") || header == QLatin1String("DNA");
}

} // namespace

MachineLogDataSource::MachineLogDataSource(QObject *parent)
    : QAbstractTableModel(parent)
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    m_homeController = registry.find<HomeViewModel>();
    // The result is not kept; a first lookup makes the settings view model and runs its init step.
    registry.find<SettingViewModel>();
    if (m_homeController) {
        m_rows = m_homeController->machineList();
        connect(m_homeController, &HomeViewModel::updated, this, &MachineLogDataSource::onHomeUpdated);
    }
    logger.i(QStringLiteral(u"列表  数据源构造方法"));
}

int MachineLogDataSource::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MachineLogDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(CompactColumns::all().size());
}

QVariant MachineLogDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(m_rows.at(index.row()), CompactColumns::all().at(index.column()).key);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant MachineLogDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole) {
        const QString &header = CompactColumns::all().at(section).header;
        // ID, IP and DNA are shown as they stand; the other headers serve as translation keys.
        return isFixedHeader(header) ? header : Translator::instance().translate(header);
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

std::optional<MachineLogModel> MachineLogDataSource::record(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}

QString MachineLogDataSource::cellText(const MachineLogModel &record, const QString &key)
{
    const MachineLogModel::Field *field = MachineLogModel::field(key);
    if (!field)
        return {};
    const QVariant value = record.value(*field);
    // A field without a value shows "null", while a key that names no field gives an empty text.
    if (value.isNull())
        return QStringLiteral("null");
    if (key == QLatin1String("updateAt"))
        return HiUtils::formatTimestamp(value.toLongLong());
    return value.toString();
}

void MachineLogDataSource::updateDataSource()
{
    logger.i(QStringLiteral(u"列表 刷新数据源"));
    followHomeList();
    logger.i(QStringLiteral(u"列表 刷新数据源完毕, 数据量: ") + QString::number(m_rows.size()));
}

void MachineLogDataSource::handleLoadMoreRows()
{
    if (!m_homeController)
        return;
    const QString search = m_homeController->searchContent();
    logger.i(QStringLiteral(u"列表 上拉加载更多 搜索内容: ") + search);
    // No row handling is needed here: a successful load emits updated(), which brings the rows in
    // through followHomeList().
    m_homeController->loadData(true, search);
}

void MachineLogDataSource::handleRefresh()
{
    logger.i(QStringLiteral(u"列表 下拉刷新 搜索内容: ")
             + (m_homeController ? m_homeController->searchContent() : QString()));
    if (m_homeController)
        m_homeController->loadData(false, m_homeController->searchContent());
    logger.i(QStringLiteral(u"列表 下拉刷新完毕, 数据量: ") + QString::number(m_rows.size()));
}

void MachineLogDataSource::onHomeUpdated(const QStringList &ids)
{
    if (ids.contains(HomeViewModel::machineListId))
        followHomeList();
}

void MachineLogDataSource::followHomeList()
{
    const QList<MachineLogModel> list = m_homeController ? m_homeController->machineList() : QList<MachineLogModel>();
    // Comparing sizes first keeps std::equal inside the new list. With 20 rows held and 40 in the
    // list, the first 20 equal, rows 20 to 39 are inserted. A shorter list or an edited record
    // resets the model, and an equal list does nothing.
    const bool grew = list.size() > m_rows.size() && std::equal(m_rows.cbegin(), m_rows.cend(), list.cbegin());
    if (grew) {
        // The assignment has to stand between the begin and end calls, because attached views
        // follow the change through them.
        beginInsertRows({}, int(m_rows.size()), int(list.size() - 1));
        m_rows = list;
        endInsertRows();
    } else if (list != m_rows) {
        beginResetModel();
        m_rows = list;
        endResetModel();
    }
}
