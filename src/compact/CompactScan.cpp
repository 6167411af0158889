#include "CompactScan.h"

#include "compact/HomeViewModel.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/db/ScanSaver.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "core/helpers/HiUtils.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/ScanWorker.h"

#include <QDateTime>

CompactScan::CompactScan(QObject *parent)
    : QObject(parent)
    , m_fanOut(new FanOut(this))
    , m_saver(new ScanSaver(this))
{
    connect(m_fanOut, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseAndSave(payload.value<ScanWindow>()); });
    // The count is asked after every save of the run, so the scan ends once all are stored.
    connect(m_fanOut, &FanOut::finished, this, [this](quint64) { m_saver->count(m_run, m_placeId); });
    connect(m_saver, &ScanSaver::saved, this, &CompactScan::onSaved);
    connect(m_saver, &ScanSaver::counted, this, &CompactScan::onCounted);
}

CompactScan::~CompactScan() = default;

CompactScan::Outcome CompactScan::_doScan(HomeViewModel &home, const QString &placeId, const QStringList &segments)
{
    if (m_scanning)
        return Outcome::Busy;
    setScanning(true);
    m_lastError.clear();
    if (segments.isEmpty()) {
        setScanning(false);
        return Outcome::NoIpData;
    }
    DbService *db = DbService::to();
    if (!db)
        return fail(QStringLiteral("the database is not open"));
    const Result<QList<ScanIpModel>> rows = db->ipDao().getScanIpList(segments, placeId);
    if (!rows)
        return fail(rows.error());
    logger.i(QStringLiteral(u"共计查询到了") + QString::number(rows.value().size()) + QStringLiteral(u"条IP数据"));
    if (rows.value().isEmpty()) {
        setScanning(false);
        return Outcome::NoIpData;
    }
    const QList<ScanIpModel> addresses = HiUtils::removeDuplicates(rows.value());
    logger.i(QStringLiteral(u"去重之后, 共计查询到了") + QString::number(addresses.size()) + QStringLiteral(u"条IP数据"));

    // Only the scanned farm's records make way for the new scan.
    const auto cleaned = db->machineDao().cleanMachineLog(placeId);
    if (!cleaned)
        return fail(cleaned.error());
    m_home = &home;
    home.doInit();

    m_placeId = placeId;
    const PlaceService *places = PlaceService::to();
    m_parse = ScanParseContext{placeId, places ? places->getEnableTriggerListByPlaceId(placeId) : QList<TriggerModel>(),
                               places ? places->poolList() : QList<PoolModel>()};

    const QList<QList<ScanIpModel>> shards = FanOut::shards(addresses, PlaceService::defaultThreadCount());
    logger.i(QStringLiteral(u"主线数据已经生成完毕"));
    ++m_run;
    m_saver->setDatabasePath(db->databasePath());
    if (!multiPingAction(shards))
        return fail(m_lastError);
    logger.i(QStringLiteral(u"主线程已经执行完毕"));
    return Outcome::Started;
}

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
    // A window in which no miner answered stores nothing and reloads nothing.
    if (window.records.isEmpty())
        return;
    logger.i(QStringLiteral(u"准备解析并入库 ") + QString::number(window.records.size()));
    m_saver->save(m_run, window.records);
}

void CompactScan::onSaved(quint64 run, const QString &error)
{
    if (run != m_run || !m_scanning)
        return;
    if (!error.isEmpty()) {
        logger.i(QStringLiteral(u"入库失败 - ") + error);
        OperatorAlerts::instance().raiseOnce(QStringLiteral("scan save"), QStringLiteral(u"扫描结果无法保存: ") + error);
        return;
    }
    reloadHome();
}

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
}

CompactScan::Outcome CompactScan::fail(const QString &error)
{
    logger.i(QStringLiteral(u"扫描失败 - ") + error);
    m_lastError = error;
    setScanning(false);
    return Outcome::Failed;
}

void CompactScan::setScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    emit scanningChanged(scanning);
}

void CompactScan::reloadHome() const
{
    if (m_home)
        m_home->doInit();
}
