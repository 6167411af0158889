/*
 * Runs a scan as a chain of asynchronous steps: read the addresses, clear the farm's records,
 * start the workers, save each window of results, then count. Each step starts from the signal of
 * the one before, and _doScan() only begins the chain. The run number travels with each saver
 * request, and answers with another number, or arriving when no scan is on, are dropped. Failures
 * up to the start of the workers end the scan; a failed save or count does not.
 */
#include "CompactScan.h"

#include "compact/HomeViewModel.h"
#include "core/db/ScanSaver.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/helpers/HiUtils.h"
#include "core/util/ProcessMemory.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/ScanWorker.h"

#include <QDateTime>

#include <utility>

CompactScan::CompactScan(QObject *parent)
    : QObject(parent)
    , m_fanOut(new FanOut(this))
    , m_saver(new ScanSaver(this))
{
    connect(m_fanOut, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseAndSave(payload.value<ScanWindow>()); });
    // The count is asked after every save of the run, so the scan ends once all are stored.
    connect(m_fanOut, &FanOut::finished, this, [this](quint64) { m_saver->count(m_run, m_placeId); });
    connect(m_saver, &ScanSaver::addressesRead, this, &CompactScan::onAddressesRead);
    connect(m_saver, &ScanSaver::cleaned, this, &CompactScan::onCleaned);
    connect(m_saver, &ScanSaver::saved, this, &CompactScan::onSaved);
    connect(m_saver, &ScanSaver::counted, this, &CompactScan::onCounted);
}

CompactScan::~CompactScan() = default;

CompactScan::Outcome CompactScan::_doScan(HomeViewModel &home, const QString &placeId, const QStringList &segments)
{
    // Leaves before anything is changed, so the running scan keeps its farm, error and run number.
    if (m_scanning)
        return Outcome::Busy;
    // Set before the segments are checked, so an empty list still emits scanningChanged(true) and
    // then scanningChanged(false).
    setScanning(true);
    m_lastError.clear();
    if (segments.isEmpty()) {
        setScanning(false);
        return Outcome::NoIpData;
    }
    DbService *db = DbService::to();
    if (!db)
        return fail(QStringLiteral("the database is not open"));
    m_home = &home;
    m_placeId = placeId;
    m_unreadable.clear();
    m_notice.clear();
    // From here on, late answers to an earlier run no longer match and are ignored.
    ++m_run;
    m_saver->setDatabasePath(db->databasePath());
    // An address stored in several segments should be asked once. The function captures nothing,
    // so it does not depend on the state of this object.
    m_saver->readAddresses(m_run, segments, placeId, [](QList<ScanIpModel> rows) {
        logger.i(QStringLiteral(u"共计查询到了") + QString::number(rows.size()) + QStringLiteral(u"条IP数据"));
        rows = HiUtils::removeDuplicates(rows);
        logger.i(QStringLiteral(u"去重之后, 共计查询到了") + QString::number(rows.size()) + QStringLiteral(u"条IP数据"));
        return rows;
    });
    return Outcome::Started;
}

void CompactScan::onAddressesRead(quint64 run, const QList<ScanIpModel> &addresses, const QString &error)
{
    if (run != m_run || !m_scanning)
        return;
    if (!error.isEmpty()) {
        // fail() runs before the signal goes out, so a listener already sees isScanning() false
        // and lastError() filled, and may start a new scan.
        emit endedEarly(fail(error));
        return;
    }
    if (addresses.isEmpty()) {
        logger.i(QStringLiteral(u"共计查询到了0条IP数据"));
        setScanning(false);
        emit endedEarly(Outcome::NoIpData);
        return;
    }
    m_addresses = addresses;
    // Only the scanned farm's records make way for the new scan.
    m_saver->clean(run, m_placeId);
}

void CompactScan::onCleaned(quint64 run, const QString &error)
{
    if (run != m_run || !m_scanning)
        return;
    // Takes the list out of the member before the error check, so it is not kept after a failure
    // either.
    const QList<ScanIpModel> addresses = std::exchange(m_addresses, {});
    if (!error.isEmpty()) {
        emit endedEarly(fail(error));
        return;
    }
    // Shows the cleared farm before the first results arrive.
    reloadHome();

    const PlaceService *places = PlaceService::to();
    // Has to be filled before the workers are created, since each is given this context. Without a
    // place service the scan goes on with no triggers and no pools.
    m_parse = ScanParseContext{m_placeId,
                               places ? places->getEnableTriggerListByPlaceId(m_placeId) : QList<TriggerModel>(),
                               places ? places->poolList() : QList<PoolModel>()};
    const QList<QList<ScanIpModel>> shards = FanOut::shards(addresses, PlaceService::defaultThreadCount());
    logger.i(QStringLiteral(u"主线数据已经生成完毕"));
    if (!multiPingAction(shards)) {
        emit endedEarly(fail(m_lastError));
        return;
    }
    logger.i(QStringLiteral(u"主线程已经执行完毕"));
}

// On false it has only set m_lastError; ending the scan and telling listeners is left to
// onCleaned().
bool CompactScan::multiPingAction(const QList<QList<ScanIpModel>> &shards)
{
    // No shard (a thread count below 1) would leave the scan waiting for workers that never come.
    if (shards.isEmpty()) {
        m_lastError = QStringLiteral("no shard for %1 threads").arg(PlaceService::defaultThreadCount());
        return false;
    }
    const Result<quint64> started = m_fanOut->start(shards, [this](const QList<ScanIpModel> &shard, const QString &name) {
        return new ScanWorker(IsolateData{shard, m_parse}, name);
    });
    if (!started) {
        m_lastError = started.error();
        return false;
    }
    return true;
}

void CompactScan::_parseAndSave(const ScanWindow &window)
{
    // Added before the early return, because a window with no records can still hold unreadable
    // replies for the final notice.
    m_unreadable.add(window.unreadable);
    // A window in which no miner answered stores nothing and reloads nothing.
    if (window.records.isEmpty())
        return;
    logger.i(QStringLiteral(u"准备解析并入库 ") + QString::number(window.records.size()));
    m_saver->save(m_run, window.records);
}

// A failure here leaves the scan running, so later windows still get their chance to be stored.
void CompactScan::onSaved(quint64 run, const QString &error)
{
    if (run != m_run || !m_scanning)
        return;
    if (!error.isEmpty()) {
        logger.i(QStringLiteral(u"入库失败 - ") + error);
        ScanSaver::raiseFailure(QStringLiteral(u"扫描结果无法保存: "), error);
        return;
    }
    reloadHome();
}

// The count itself is not used: its answer marks the end of the run, so a count that fails still
// finishes the scan.
void CompactScan::onCounted(quint64 run, qint64, const QString &error)
{
    if (run != m_run || !m_scanning)
        return;
    if (!error.isEmpty())
        logger.i(QStringLiteral(u"查询机器数量失败: ") + error);
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_fanOut->startedAtMs();
    logger.i(QStringLiteral(u"计算完毕 整体结束, 已经kill所有线程. 耗时: [") + QString::number(elapsed) + QLatin1Char(']'));
    setScanning(false);
    reloadHome();
    m_saver->checkpoint();
    // Stored before the signal, so a listener can call takeNotice() directly from its slot.
    m_notice = m_unreadable.notice();
    m_unreadable.clear();
    if (!m_notice.isEmpty())
        emit noticeReady();
}

QString CompactScan::takeNotice()
{
    return std::exchange(m_notice, QString());
}

// Returns Failed so that callers can pass it on in one expression. It does not emit endedEarly()
// itself, because _doScan() hands the outcome straight to its caller.
CompactScan::Outcome CompactScan::fail(const QString &error)
{
    logger.i(QStringLiteral(u"扫描失败 - ") + error);
    m_lastError = error;
    setScanning(false);
    return Outcome::Failed;
}

void CompactScan::setScanning(bool scanning)
{
    // An unchanged state emits nothing and releases no memory.
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    // What the scan's workers took for broken miners' replies goes back to the system now,
    // not at some later allocation, so memory at rest stays what it was before the scan.
    if (!scanning)
        ProcessMemory::giveBack();
    emit scanningChanged(scanning);
}

void CompactScan::reloadHome() const
{
    // The pointer turns null when the home view model is destroyed; the scan then goes on without
    // refreshing it.
    if (m_home)
        m_home->doInit();
}
