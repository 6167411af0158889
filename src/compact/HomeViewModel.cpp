/*
 * Keeps the state behind the compact home page and its report, and tells views which parts to
 * rebuild. A load reads one page of the current place from the machine store into the list, then
 * names the affected parts in updated(); the four view switches go through setFlags(). doInit()
 * has to run first, because it obtains the store pointer that loading and the power query depend
 * on.
 */
#include "HomeViewModel.h"

#include "compact/CompactColumns.h"
#include "core/constant/HiConstant.h"
#include "core/db/MachineLogDao.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"

#include <limits>

const QString HomeViewModel::machineListId = QStringLiteral("MachineList");
const QString HomeViewModel::checkMachineListId = QStringLiteral("checkMachineList");
const QString HomeViewModel::chartId = QStringLiteral("chart");
const QString HomeViewModel::reportId = QStringLiteral("report");

namespace {

QString boolText(std::optional<bool> value)
{
    if (!value)
        return QStringLiteral("null");
    return *value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

HomeViewModel::HomeViewModel(QObject *parent)
    : QObject(parent)
{
}

void HomeViewModel::onInit()
{
    doInit();
}

void HomeViewModel::doInit()
{
    DbService *db = DbService::to();
    // The pointer is borrowed from the service and is null when there is none; loadData() and
    // getAllPower() test it before use.
    m_machineLogDao = db ? &db->machineDao() : nullptr;
    loadData();
    // With no machines loaded, the power query and its ranges are skipped. getAllPower() comes
    // first because getRanges() works on the list it stored.
    if (!m_machineList.isEmpty()) {
        getAllPower();
        getRanges();
        emit updated({chartId, reportId});
    }
    emit updated({});
    logger.i(QStringLiteral(u"Home[初始化]完毕"));
}

QList<MachineLogModel> HomeViewModel::loadData(bool loadMore, const QString &searchContent)
{
    if (loadMore) {
        ++m_pageIndex;
        logger.i(QStringLiteral(u"HomeController loadData  加载更多  pageIndex = ") + QString::number(m_pageIndex));
    } else {
        m_pageIndex = 1;
        logger.i(QStringLiteral(u"HomeController loadData  刷新  pageIndex = 1"));
    }
    // Ends a load without touching the list or emitting updated(). The page number is taken back
    // only for a load-more, which raised it above: a failure while asking for page 3 returns it to
    // 2.
    const auto failed = [this, loadMore](const QString &error) {
        logger.i(QStringLiteral(u"HomeController loadData 出现异常 ") + error);
        if (loadMore)
            --m_pageIndex;
        return QList<MachineLogModel>();
    };
    if (!m_machineLogDao)
        return failed(QStringLiteral("the machine store is not open"));
    const PlaceService *places = PlaceService::to();
    const QString placeId = places ? places->currentPlaceId() : QString();
    Result<QList<MachineLogModel>> page = m_machineLogDao->getMachineLogList(placeId, m_pageIndex, pageSize, searchContent);
    if (!page)
        return failed(page.error());
    const QList<MachineLogModel> records = std::move(page).value();
    logger.i(QStringLiteral("pageIndex = ") + QString::number(m_pageIndex) + QStringLiteral(u" 查询到的数据量: ")
             + QString::number(records.size()));
    // An empty page does not count as loaded. After page 2, an empty page 3 returns the number to
    // 2, so the next load-more asks for page 3 again; an empty first page leaves 0, so the next
    // load-more asks for page 1.
    if (records.isEmpty())
        --m_pageIndex;
    // Clearing waits until the query has succeeded, so a failed refresh keeps the records already
    // held.
    if (!loadMore)
        m_machineList.clear();
    m_machineList.append(records);
    emit updated({machineListId, chartId, reportId});
    return records;
}

void HomeViewModel::selectedMachineCard(qint64 id, std::optional<bool> ticked)
{
    logger.i(QStringLiteral(u" selectedMachineCard 当前复选框: ") + QString::number(id) + QStringLiteral(u" 值: ")
             + boolText(ticked));
    // A missing value counts as unticked. An id is held at most once, in the order of ticking,
    // which listText() prints.
    if (ticked.value_or(false)) {
        if (!m_selectedIds.contains(id))
            m_selectedIds.append(id);
    } else {
        m_selectedIds.removeAll(id);
    }
    logger.i(QStringLiteral(u" selectedMachineCard 当前已选择: ") + listText(m_selectedIds));
    emit updated({checkMachineListId});
}

void HomeViewModel::showOrHideColumn(const QString &filterKey, bool shown)
{
    // A key without a column hides or shows nothing, yet the list is still announced as updated.
    // The set holds hidden columns, so a column is shown until it is put there.
    const QString column = CompactColumns::columnOf(filterKey);
    if (!column.isEmpty()) {
        if (shown)
            m_hiddenColumns.remove(column);
        else
            m_hiddenColumns.insert(column);
        emit columnsChanged();
    }
    emit updated({machineListId});
}

bool HomeViewModel::isColumnShown(const QString &columnKey) const
{
    return !m_hiddenColumns.contains(columnKey);
}

void HomeViewModel::getAllPower()
{
    if (!m_machineLogDao)
        return;
    Result<QList<double>> power = m_machineLogDao->getAllPowerAsc();
    // A failed query keeps the power values of the last success, and getRanges() then works on
    // those.
    if (!power) {
        logger.i(QStringLiteral(u"HomeController getAllPower 出现异常 ") + power.error());
        return;
    }
    m_powerList = std::move(power).value();
}

void HomeViewModel::getRanges()
{
    m_rangeList = calculateRanges(m_powerList);
}

QList<double> HomeViewModel::calculateRanges(const QList<double> &ascending)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const qsizetype n = ascending.size();
    if (n == 0)
        return {};
    // The cast drops the fraction: ten values give indexes 2, 5 and 7, a single value gives index
    // 0 three times. Each share is below 1, so the index stays below n. The bounds mark quarters
    // only when the input is ascending.
    const auto at = [&](double share) { return ascending.at(qsizetype(double(n) * share)); };
    return {-infinity, at(0.25), at(0.5), at(0.75), infinity};
}

void HomeViewModel::switchView(bool table)
{
    logger.i((table ? QStringLiteral(u"[列表]") : QStringLiteral(u"[卡片]"))
             + QStringLiteral(u"视图 每次切换会清理复选框的值"));
    // The new view starts without ticks and with the filter bar closed, while multiple choice and
    // the search bar keep their state.
    m_selectedIds.clear();
    setFlags(table, m_isMultipleChoice, m_isShowSearchBar, false);
}

void HomeViewModel::multipleChoice(bool on)
{
    logger.i((on ? QStringLiteral(u"[开启]") : QStringLiteral(u"[关闭]")) + QStringLiteral(u"多选按钮 ")
             + (on ? QString() : QStringLiteral(u"- 清理复选框的值")));
    if (!on)
        m_selectedIds.clear();
    setFlags(m_isTableView, on, m_isShowSearchBar, m_isShowFilterBar);
}

void HomeViewModel::searchAction(bool open)
{
    logger.i((open ? QStringLiteral(u"[打开]") : QStringLiteral(u"[关闭]")) + QStringLiteral(u"搜索栏"));
    if (!open)
        m_searchContent.clear();
    setFlags(m_isTableView, m_isMultipleChoice, open, m_isShowFilterBar);
}

void HomeViewModel::filterAction(bool open)
{
    logger.i((open ? QStringLiteral(u"[打开]") : QStringLiteral(u"[关闭]")) + QStringLiteral(u" 过滤栏"));
    setFlags(m_isTableView, m_isMultipleChoice, m_isShowSearchBar, open);
}

// Stores all four values before the one signal, so a listener never sees a half-changed set.
// Callers pass the current value for each switch they leave alone.
void HomeViewModel::setFlags(bool table, bool multiple, bool search, bool filter)
{
    m_isTableView = table;
    m_isMultipleChoice = multiple;
    m_isShowSearchBar = search;
    m_isShowFilterBar = filter;
    emit flagsChanged();
}

void HomeViewModel::search(const QString &text)
{
    const QString trimmed = text.trimmed();
    logger.i(QStringLiteral(u"搜索内容: ") + trimmed);
    // Stored because MachineLogDataSource reads it for later pages and refreshes; loadData() uses
    // only its argument and does not keep it.
    m_searchContent = trimmed;
    loadData(false, trimmed);
    logger.i(QStringLiteral(u"搜索内容: ") + trimmed + QStringLiteral(u" 搜索完毕"));
}

void HomeViewModel::filterChanged(const QString &filterKey, bool selected)
{
    logger.i(QStringLiteral(u"要展示的列发生变化了: ") + filterKey + QStringLiteral("  ")
             + (selected ? QStringLiteral("true") : QStringLiteral("false")) + u' ');
    showOrHideColumn(filterKey, selected);
}

void HomeViewModel::cardMenuChosen(const QString &key, const MachineLogModel &record) const
{
    const QString text = HiConstant::valueOf(HiConstant::buttonListTxt(), key).value_or(QString());
    logger.i(QStringLiteral(u"卡片的[") + key + QStringLiteral("][") + text + QStringLiteral(u"]点击 ")
             + record.ip.value_or(QString()));
}

void HomeViewModel::cardTapped(const MachineLogModel &record) const
{
    logger.i(QStringLiteral(u"卡片的普通点击  ") + (record.id ? QString::number(*record.id) : QStringLiteral("null")));
}

HomeViewModel::ActionDialog HomeViewModel::actionPressed(const QString &key) const
{
    const QString text = HiConstant::valueOf(HiConstant::buttonListTxt(), key).value_or(QString());
    logger.i(QStringLiteral(u"点击按钮: ") + key + QStringLiteral(", value: ") + text);
    return {text, QStringLiteral(u"当前已经选择的Card : ") + listText(m_selectedIds)};
}

QString HomeViewModel::listText(const QList<qint64> &ids)
{
    QStringList items;
    for (qint64 id : ids)
        items.append(QString::number(id));
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}
