/*
 * Drives the miner table (paging, search, selection, columns), the auto-scan timer and the scan,
 * and passes the sheets' work to their action objects. A scan is a chain of answers: reScan() asks
 * for the addresses, onScanAddressesRead() has the farm cleared, onScanFarmCleaned() starts the
 * workers, _parseAndSave() stores their windows, and _onScanDone() asks for the count that leads
 * to finishScan(). The saver's answers carry a run number and are dropped when it is not the
 * current one. m_multipleMap keeps the ticked rows across pages; reSelect() puts them back on the
 * grid.
 */
#include "PcHomeController.h"

#include "fleet/FleetUpdateIds.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/cache/Preferences.h"
#include "core/constant/HiConstant.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/ChangeIpAction.h"
#include "fleet/DataGridController.h"
#include "fleet/ExportAction.h"
#include "fleet/MachineDetailAction.h"
#include "fleet/FleetView.h"
#include "fleet/ModeSwitchAction.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/PoolChangeAction.h"
#include "fleet/QuickActions.h"
#include "fleet/RowMenuAction.h"
#include "core/db/ScanSaver.h"
#include "core/helpers/HiUtils.h"
#include "core/util/ProcessMemory.h"
#include "fleet/SendCommandAction.h"
#include "fleet/TextFieldController.h"
#include "fleet/UpgradeAction.h"
#include "fleet/WebLoginAction.h"
#include "miner/parse/ScanResultParser.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/ScanWorker.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The least time between two reloads of page 1 while results arrive.
constexpr int kPageRefreshGapMs = 250;

// The saved column order merged with the default: each missing default key goes to its
// default position, or to the end when the list is shorter than that.
QStringList mergeColumnOrder(const QStringList &saved)
{
    // With the defaults a, b, c, d and the saved order d, a, the missing b goes in at 1 and c at
    // 2, giving d, b, c, a. The saved columns keep their order among themselves, and saved keys
    // that are not defaults stay.
    QStringList merged = saved;
    const QStringList &defaults = HiConstant::initialColumnOrder();
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        if (merged.contains(defaults.at(i)))
            continue;
        if (i <= merged.size())
            merged.insert(i, defaults.at(i));
        else
            merged.append(defaults.at(i));
    }
    return merged;
}

QString compactJson(const nlohmann::ordered_json &json)
{
    // One line without indentation. Bytes that are not valid UTF-8 are replaced instead of making
    // dump() throw.
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

// Several actions are given *m_quickActions, so it must be built before them. Members are
// initialised in the order of their declaration, whatever the order written here.
PcHomeController::PcHomeController(QObject *parent)
    : QObject(parent)
    , m_dataSource(new PcTableDataSource({}, this))
    , m_searchController(new TextFieldController(this))
    , m_dataGridController(new DataGridController(this))
    , m_columnProperties(GridColumns::properties())
    , m_scanFanOut(new FanOut(this))
    , m_scanSaver(new ScanSaver(this))
    , m_pageRefreshTimer(new QTimer(this))
    , m_quickActions(new QuickActions(*this))
    , m_sendCommand(new SendCommandAction(*this))
    , m_export(new ExportAction(*this))
    , m_machineDetail(new MachineDetailAction(*this))
    , m_webLogin(new WebLoginAction(this))
    , m_rowMenu(new RowMenuAction(*this, [this](const QString &ip, const std::optional<QString> &cpu) {
        openMinerByGoogle(ip, cpu);
    }))
    , m_upgrade(new UpgradeAction(*this))
    , m_poolChange(new PoolChangeAction(*this, *m_quickActions))
    , m_modeSwitch(new ModeSwitchAction(*this, *m_quickActions))
    , m_monitorLog(new MonitorLogAction(*this))
    , m_changeIp(new ChangeIpAction(*this, *m_quickActions))
{
    // The actions' `updated` signals are passed on unchanged, so a page needs to listen to this
    // controller only.
    connect(m_upgrade, &UpgradeAction::updated, this, &PcHomeController::updated);
    connect(m_upgrade, &UpgradeAction::upgradeEnded, this, &PcHomeController::workEnded);
    connect(m_quickActions, &QuickActions::runEnded, this, &PcHomeController::workEnded);
    connect(m_changeIp, &ChangeIpAction::listeningEnded, this, &PcHomeController::workEnded);
    connect(m_monitorLog, &MonitorLogAction::runEnded, this, &PcHomeController::workEnded);
    connect(m_sendCommand, &SendCommandAction::runEnded, this, &PcHomeController::workEnded);
    // With this, each kind of work that hasRunningWork() asks about also reports its end through
    // workEnded. The signal means that one of them ended; others may still be going.
    connect(this, &PcHomeController::isScanningChanged, this, [this](bool scanning) {
        if (!scanning)
            emit workEnded();
    });
    // The key is that of the pressed action button, which onSegmentPressed() passes to the quick
    // actions.
    m_quickActions->setOperation(QStringLiteral("9"), [this] { m_upgrade->_buildUpgradeDialog(); });
    connect(m_quickActions, &QuickActions::updated, this, &PcHomeController::updated);
    connect(m_machineDetail, &MachineDetailAction::updated, this, &PcHomeController::updated);
    connect(m_sendCommand, &SendCommandAction::updated, this, &PcHomeController::updated);
    connect(m_poolChange, &PoolChangeAction::updated, this, &PcHomeController::updated);
    connect(m_modeSwitch, &ModeSwitchAction::updated, this, &PcHomeController::updated);
    m_quickActions->setOperation(QStringLiteral("7"), [this] { m_poolChange->_buildChangePoolDialog(); });
    m_quickActions->setOperation(QStringLiteral("5"), [this] { m_modeSwitch->_buildSwitchModeDialog(); });
    connect(m_changeIp, &ChangeIpAction::updated, this, &PcHomeController::updated);
    m_quickActions->setOperation(QStringLiteral("4"), [this] { m_changeIp->_buildChangeIpDialog(); });
    m_quickActions->setOperation(QStringLiteral("6"), [this] { m_sendCommand->_buildSendCommandDialog(); });
    m_quickActions->setOperation(QStringLiteral("14"), [this] { m_export->_export(); });
    m_quickActions->setOperation(QStringLiteral("12"), [this] { m_monitorLog->_buildLogMonitorDialog(); });
    connect(m_monitorLog, &MonitorLogAction::updated, this, &PcHomeController::updated);
    // The table follows the stored unit and language, the scan timer the stored switch. A
    // unit stored as it was (the settings console's first start) keeps the selection.
    connect(&Preferences::instance(), &Preferences::changed, this, [this](const QString &key) {
        // Taken before readTempUnit() overwrites the member. The comparison below spares a refresh
        // when the unit is the same, because refreshDataSource() would clear the ticked rows.
        const QString shownUnit = m_tempUnit;
        if (key == PrefKeys::tempUnitKey)
            readTempUnit();
        if (key == PrefKeys::i18nKey || (key == PrefKeys::tempUnitKey && m_tempUnit != shownUnit))
            refreshDataSource();
        else if (key == PrefKeys::enableLoopKey)
            Preferences::instance().scanLoop() ? startScanTimer() : stopScanTimer();
    });
    // The farm is asked for at each read, so the table follows a change of farm without a new
    // reader.
    m_dataSource->setPageReader([this](int page, int pageSize, const QString &search) {
        DbService *db = dbService();
        if (!db)
            return Result<QList<MachineLogModel>>::fail(QStringLiteral("DbService is not registered"));
        return db->machineDao().getMachineLogList(currentPlaceId(), page, pageSize, search);
    });
    connect(m_scanFanOut, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseAndSave(payload.value<ScanWindow>()); });
    connect(m_scanFanOut, &FanOut::finished, this, [this](quint64) { _onScanDone(); });
    // Starting a couple of hundred threads would hold the window for a large part of a second.
    m_scanFanOut->setStartsInBackground(true);
    // With background starts, start() can succeed and a failure come later. It arrives here
    // instead of through the result of _multiPingAction(), and the scan has to be ended from here.
    connect(m_scanFanOut, &FanOut::startFailed, this, [this](quint64, const QString &error) {
        logger.i(QStringLiteral(u"扫描失败 - ") + error);
        _endScan();
    });
    connect(m_scanSaver, &ScanSaver::addressesRead, this, &PcHomeController::onScanAddressesRead);
    connect(m_scanSaver, &ScanSaver::cleaned, this, &PcHomeController::onScanFarmCleaned);
    connect(m_scanSaver, &ScanSaver::saved, this, &PcHomeController::onBatchSaved);
    connect(m_scanSaver, &ScanSaver::counted, this, &PcHomeController::onScanCounted);
    connect(m_scanSaver, &ScanSaver::pageRead, this, &PcHomeController::onScanPageRead);
    m_pageRefreshTimer->setSingleShot(true);
    m_pageRefreshTimer->setInterval(kPageRefreshGapMs);
    connect(m_pageRefreshTimer, &QTimer::timeout, this, &PcHomeController::refreshScanPage);
}

PcHomeController::~PcHomeController() = default;

void PcHomeController::setView(FleetView *view)
{
    // The view is handed to the same actions that onClose() takes it from. An action added to one
    // list belongs in the other too, or it would keep a pointer to a page that is gone.
    m_view = view;
    m_quickActions->setView(view);
    m_sendCommand->setView(view);
    m_export->setView(view);
    m_rowMenu->setView(view);
    m_webLogin->setView(view);
    m_upgrade->setView(view);
    m_poolChange->setView(view);
    m_modeSwitch->setView(view);
    m_monitorLog->setView(view);
    m_changeIp->setView(view);
}

void PcHomeController::showContextMenu(const QPointF &position, qint64 id, const QString &ip,
                                       const std::optional<QString> &cpu)
{
    m_rowMenu->showContextMenu(position, id, ip, cpu);
}

void PcHomeController::openMinerByGoogle(const QString &ip, const std::optional<QString> &cpu)
{
    m_webLogin->openMinerByGoogle(ip, cpu);
}

void PcHomeController::onSegmentPressed(const QString &key)
{
    m_quickActions->onSegmentPressed(key);
}

void PcHomeController::closeDialog()
{
    logger.i(QStringLiteral(u"关闭当前弹窗"));
    // Nothing tells which sheet was on top, so the actions below are all reset, whether or not
    // their sheet was open.
    if (m_view)
        m_view->closeTopSheet();
    m_sendCommand->reset();
    m_upgrade->reset();
    m_poolChange->reset();
    m_modeSwitch->reset();
    m_monitorLog->reset();
    m_changeIp->reset();
}

bool PcHomeController::isMonitoring() const
{
    return m_monitorLog->isMonitoring();
}

int PcHomeController::monitorCounter() const
{
    return m_monitorLog->monitorCounter();
}

PlaceService *PcHomeController::placeService() const
{
    return PlaceService::to();
}

DbService *PcHomeController::dbService() const
{
    return DbService::to();
}

QString PcHomeController::currentPlaceId() const
{
    const PlaceService *places = placeService();
    return places ? places->currentPlaceId() : QString();
}

void PcHomeController::alert(const QString &title, const QString &message)
{
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}

bool PcHomeController::storePreference(const Result<void> &written)
{
    // The store has raised the failure to the operator already; the table goes on as shown.
    if (!written)
        logger.i(QStringLiteral(u"列设置保存失败 - ") + written.error());
    // onInit() depends on this answer: it overwrites unreadable column settings only after their
    // copy has been stored.
    return written.isOk();
}

// ---- life cycle ----

void PcHomeController::onInit()
{
    HiCache &cache = HiCache::getInstance();

    // A saved order is completed with the missing default columns in memory only; it is stored
    // again when a column is moved. Without a saved order, the default is stored right away.
    if (const std::optional<QStringList> saved = cache.get<QStringList>(PrefKeys::columnOrderKey)) {
        m_columnOrder = mergeColumnOrder(*saved);
    } else {
        m_columnOrder = HiConstant::initialColumnOrder();
        storePreference(cache.setStringList(PrefKeys::columnOrderKey, m_columnOrder));
    }

    m_dataSource->setColumnOrder(m_columnOrder);
    reloadPage(m_pageIndex, {}, PageLog::Count);

    const std::optional<QString> storedColumns = cache.get<QString>(PrefKeys::customColumnKey);
    // Asked apart from the text, because the key may hold something that is not a text. That gives
    // no text but is still stored, and so is backed up below instead of being taken for absent.
    const bool columnsStored = cache.contains(PrefKeys::customColumnKey);
    // The last argument turns exceptions off: broken JSON becomes a discarded value that is passed
    // to fromJson(), whose Result decides which branch follows.
    const Result<CustomColumnsModel> decoded = storedColumns
        ? CustomColumnsModel::fromJson(nlohmann::ordered_json::parse(storedColumns->toStdString(), nullptr, false))
        : Result<CustomColumnsModel>::fail(QStringLiteral("the stored value is not a text"));
    if (decoded) {
        m_customColumns = decoded.value();
    } else {
        // Absent, or a value that cannot be read (kept aside): every optional column shown.
        if (columnsStored)
            logger.i(QStringLiteral(u"列设置无法读取, 已备份并恢复默认: ") + decoded.error());
        m_customColumns = CustomColumnsModel();
        // Without a copy aside the stored value stays, so nothing is lost.
        if (!columnsStored
            || storePreference(cache.setString(PrefKeys::customColumnKey + QStringLiteral("_backup"),
                                               cache.rawText(PrefKeys::customColumnKey))))
            storePreference(cache.setString(PrefKeys::customColumnKey, compactJson(m_customColumns.toJson())));
    }

    createDirectoryIfNotExists(QDir::currentPath() + QStringLiteral("/Documents/machine_logs"));

    // startScanTimer() returns before its own cancel when the loop is switched off, so a timer
    // from before has to be removed here.
    cancelScanTimer();
    startScanTimer();
}

void PcHomeController::onReady()
{
    _initData();
}

void PcHomeController::_initData()
{
    // Serves the first showing and each return alike: the total and the unit may have changed
    // while no page was there, so both are read before the page is told to rebuild.
    m_totalCount = countRecords();
    readTempUnit();
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager, FleetUpdateIds::segmentButton});
}

void PcHomeController::onClose()
{
    // Only the scan timer stops: a scan, batch operation, LED listening or monitor log still
    // running goes on to its end (the page keeps this controller until then).
    cancelScanTimer();
    m_changeIp->pageGone();
    m_view = nullptr;
    m_quickActions->setView(nullptr);
    m_sendCommand->setView(nullptr);
    m_export->setView(nullptr);
    m_rowMenu->setView(nullptr);
    m_webLogin->setView(nullptr);
    m_upgrade->setView(nullptr);
    m_poolChange->setView(nullptr);
    m_modeSwitch->setView(nullptr);
    m_monitorLog->setView(nullptr);
    m_changeIp->setView(nullptr);
}

void PcHomeController::onReturn()
{
    cancelScanTimer();
    startScanTimer();
    // onClose() leaves m_multipleMap alone, so the rows ticked before the page went are ticked
    // again on the grid.
    reSelect();
    _initData();
    // Progress made without a view was shown nowhere, so it is sent again. This and the notice
    // below do nothing while the view is null, so setView() has to come before onReturn().
    m_monitorLog->showProgress();
    // The results that came meanwhile.
    showScanNotice();
    m_quickActions->showKeptResults();
    // The sheet of the operation still running: listening with what it found (opening that
    // sheet anew would lose it), the upgrade's statuses, the sent command's replies, or the
    // busy sheet of a command run, which its result message closes again.
    if (m_changeIp->isSheetAway())
        m_changeIp->pageBack();
    else if (m_upgrade->isUpgrading())
        m_upgrade->_buildUpgradeDialog();
    else if (m_upgrade->hasKeptResult())
        m_upgrade->showKeptResult();
    else if (m_sendCommand->isRunning())
        m_sendCommand->_buildSendCommandDialog();
    else if (m_quickActions->isReporting())
        m_quickActions->_showDelayDialog();
}

bool PcHomeController::hasRunningWork() const
{
    // Covers work still going on. Finished work whose outcome waits to be shown is added in
    // awaitsItsPage().
    return m_isScanning || m_quickActions->isRunning() || m_upgrade->isUpgrading() || m_sendCommand->isRunning()
        || m_changeIp->isListening() || m_monitorLog->isMonitoring();
}

bool PcHomeController::awaitsItsPage() const
{
    // Wider than hasRunningWork(): a scan that ended without a page counts as idle there, yet its
    // notice still waits here and would be lost with the controller.
    return hasRunningWork() || m_quickActions->hasKeptResults() || m_upgrade->hasKeptResult() || m_changeIp->isSheetAway()
        || !m_scanNotice.isEmpty();
}

void PcHomeController::createDirectoryIfNotExists(const QString &path)
{
    QDir dir(path);
    if (dir.exists()) {
        logger.i(QStringLiteral(u"文件夹已存在: ") + LogText::outside(path));
        return;
    }
    // A failure is only logged. The monitor log makes its day folder, missing parents included,
    // when it writes.
    if (dir.mkpath(QStringLiteral(".")))
        logger.i(QStringLiteral(u"创建了文件夹: ") + LogText::outside(path));
    else
        logger.i(QStringLiteral(u"创建文件夹失败: ") + LogText::outside(path));
}

void PcHomeController::readTempUnit()
{
    // Anything but Fahrenheit shows as Celsius. getColumnName() passes this text on for the column
    // headers, so a change shows only after the grid is rebuilt.
    m_tempUnit = Preferences::instance().tempUnit() == Preferences::TempUnit::Fahrenheit ? QStringLiteral(" °F ")
                                                                                         : QStringLiteral(" °C ");
}

// The pager counts the current farm's records, the ones its pages show.
qint64 PcHomeController::countRecords() const
{
    DbService *db = dbService();
    if (!db)
        return 0;
    // A failed count returns the total already known, so the pager keeps its pages; only a missing
    // database service gives 0.
    const Result<qint64> count = db->machineDao().selectCount(currentPlaceId());
    if (!count) {
        logger.i(QStringLiteral(u"查询机器数量失败: ") + count.error());
        return m_totalCount;
    }
    return count.value();
}

// ---- the auto-scan timer ----

void PcHomeController::startScanTimer()
{
    PlaceService *places = placeService();
    if (!places)
        return;
    const int minutes = places->autoScanSelectedValue();
    if (!places->enableScanLoop())
        return;
    logger.i(QStringLiteral(u"定时调度间隔: ") + QString::number(qint64(minutes) * 60) + QStringLiteral(u" 秒"));
    // Keeps it to one timer when this is called while another is running, as when the switch is
    // stored as on again.
    cancelScanTimer();
    m_scanTimer = new QTimer(this);
    // Computed in 64 bits, so a long interval does not overflow on the way to milliseconds. The
    // log line above counts 60 seconds to a minute (30 minutes read as 1800), while the timer uses
    // the length of a minute set in Timeouts.
    m_scanTimer->setInterval(std::chrono::milliseconds(qint64(minutes) * Timeouts::current().autoScanMinuteMs));
    connect(m_scanTimer, &QTimer::timeout, this, &PcHomeController::_onScanTick);
    m_scanTimer->start();
}

void PcHomeController::stopScanTimer()
{
    logger.i(QStringLiteral(u"销毁扫描定时器"));
    cancelScanTimer();
}

void PcHomeController::cancelScanTimer()
{
    if (!m_scanTimer)
        return;
    m_scanTimer->stop();
    // Deleted later, not at once, because _onScanTick() can come here from the timer's own timeout
    // signal.
    m_scanTimer->deleteLater();
    m_scanTimer = nullptr;
}

void PcHomeController::_onScanTick()
{
    PlaceService *places = placeService();
    // The switch is read again at each tick, so a timer left over from before it was turned off
    // removes itself here.
    if (!places || !places->enableScanLoop()) {
        logger.i(QStringLiteral(u"自动扫描开关没有开启, 停止"));
        cancelScanTimer();
        return;
    }
    // At most one scan at a time.
    if (m_isScanning)
        return;
    const QString time = scanTickTime(QDateTime::currentDateTime());
    const std::optional<Place> place = places->currentPlace();
    const QString printed = place ? place->toString() : QStringLiteral("null");
    // Tested before reScan(), which would clear the ticked rows and raise an alert at each tick.
    // The timer goes on, so segments enabled later are picked up by the next tick.
    if (!places->currentEnableSegment().isEmpty()) {
        logger.i(QLatin1Char('[') + time + QStringLiteral(u"] 当前场地: [") + printed + QStringLiteral(u"] 开始重复调用扫描函数"));
        reScan();
    } else {
        logger.i(QLatin1Char('[') + time + QStringLiteral(u"] 当前场地: [") + printed + QStringLiteral(u"] 没有配置网段, 停止扫描"));
    }
}

// Qt's "hh" is the 24-hour hour unless an AM/PM mark is shown; this line has the 12-hour one
// (12 for noon and midnight) without the mark.
QString PcHomeController::scanTickTime(const QDateTime &time)
{
    // Hour 14 gives 2 and is padded to "02"; hours 0 and 12 both give 0 and are written as 12.
    const int hour = time.time().hour() % 12;
    return time.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1").arg(hour == 0 ? 12 : hour, 2, 10, QLatin1Char('0'))
        + time.toString(QStringLiteral(":mm:ss"));
}

// ---- a scan ----

void PcHomeController::setScanning(bool scanning)
{
    // Repeated calls with the same value end here, so one end of a scan emits one signal.
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    // What the scan's workers took for broken miners' replies goes back to the system now,
    // not at some later allocation, so memory at rest stays what it was before the scan.
    if (!scanning)
        ProcessMemory::giveBack();
    emit isScanningChanged(scanning);
}

void PcHomeController::_endScan()
{
    // Failed and finished scans both end here. Slots connected directly to isScanningChanged run
    // inside this call, while the progress numbers below still have their last values.
    setScanning(false);
    m_scanDone = 0;
    m_scanTotal = 0;
    m_scanAddresses.clear();
}

void PcHomeController::reScan()
{
    if (m_isScanning)
        return;
    // Set before the checks, so a second call returns at once. In exchange, each early return
    // below has to go through _endScan(), or no further scan could start.
    setScanning(true);
    m_searchController->clear();
    // The scan replaces the records these rows stand for. With the map empty, reSelect() clears
    // the ticks on the grid as well.
    m_multipleMap.clear();
    reSelect();
    emit updated({FleetUpdateIds::segmentButton});

    PlaceService *places = placeService();
    DbService *db = dbService();
    if (!places || !db) {
        logger.i(QStringLiteral(u"扫描失败: 服务未注册"));
        _endScan();
        return;
    }

    const QStringList segments = places->currentEnableSegment();
    if (segments.isEmpty()) {
        alert(QStringLiteral(u"注意"), QStringLiteral(u"无IP Segment数据"));
        _endScan();
        return;
    }

    // A new number makes late answers to the scan before count for nothing. The counters below
    // belong to one run and start again with it.
    ++m_scanRun;
    m_pageReadsPending = 0;
    m_finishAfterPage = false;
    m_savesAsked = 0;
    m_savesAnswered = 0;
    m_pageCoversSaves = 0;
    // Fixed for the whole scan: clearing and parsing use this farm even if the operator switches
    // to another meanwhile, whereas page reads and counts ask for the current one.
    m_scanPlaceId = currentPlaceId();
    m_unreadable.clear();
    m_scanSaver->setDatabasePath(db->databasePath());
    // The addresses are read, and the farm's records cleared, on the database thread: a farm
    // of thousands of addresses would hold the window meanwhile.
    m_scanSaver->readAddresses(m_scanRun, segments, m_scanPlaceId, [](QList<ScanIpModel> addresses) {
        // On the database thread too: ten thousand addresses take a couple of frames to
        // shuffle and sift.
        std::shuffle(addresses.begin(), addresses.end(), *QRandomGenerator::global());
        logger.i(QStringLiteral(u"共计查询到了") + QString::number(addresses.size()) + QStringLiteral(u"条IP数据"));
        addresses = HiUtils::removeDuplicates(addresses);
        logger.i(QStringLiteral(u"去重之后, 共计查询到了") + QString::number(addresses.size()) + QStringLiteral(u"条IP数据"));
        return addresses;
    });
}

void PcHomeController::onScanAddressesRead(quint64 run, const QList<ScanIpModel> &stored, const QString &error)
{
    // The number drops answers to an earlier scan. The second test is needed because a scan that
    // failed has ended while its number is still the current one.
    if (run != m_scanRun || !m_isScanning)
        return;
    if (!error.isEmpty()) {
        logger.i(QStringLiteral(u"扫描失败 - ") + error);
        ScanSaver::raiseFailure(QStringLiteral(u"扫描无法开始: "), error);
        _endScan();
        return;
    }
    // Tested before clean(), so a scan that finds no address leaves the farm's records in place.
    if (stored.isEmpty()) {
        alert(QStringLiteral(u"无IP数据"), QString());
        _endScan();
        return;
    }

    // Shuffled, each address once.
    m_scanAddresses = stored;
    m_scanTotal = static_cast<int>(m_scanAddresses.size());

    // Only the current farm's records make way for the new scan.
    m_scanSaver->clean(run, m_scanPlaceId);
}

void PcHomeController::onScanFarmCleaned(quint64 run, const QString &error)
{
    if (run != m_scanRun || !m_isScanning)
        return;
    // Takes the list and empties the member in one step, before the error test, so the addresses
    // are not kept for the length of the scan on either path.
    const QList<ScanIpModel> addresses = std::exchange(m_scanAddresses, {});
    if (!error.isEmpty()) {
        logger.i(QStringLiteral(u"扫描失败 - ") + error);
        ScanSaver::raiseFailure(QStringLiteral(u"扫描无法开始: "), error);
        _endScan();
        return;
    }

    // Emptied first, so no row ticked meanwhile stays ticked on the reloaded page.
    m_multipleMap.clear();
    reloadPage(1);
    m_totalCount = countRecords();
    emit updated({FleetUpdateIds::dataTable, FleetUpdateIds::dataPager, FleetUpdateIds::segmentButton});

    // For the log only: 50 addresses with 200 threads give 50.
    const int k = std::min(static_cast<int>(addresses.size()), PlaceService::defaultThreadCount());
    logger.i(QStringLiteral(u"自动扫描需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片（线程）"));
    const QList<QList<ScanIpModel>> shards = FanOut::shards(addresses, PlaceService::defaultThreadCount());
    logger.i(QStringLiteral(u"主线数据已经生成完毕"));

    // False means that no worker was started, so no finished signal would come to end the scan.
    if (!_multiPingAction(shards)) {
        _endScan();
        return;
    }
    logger.i(QStringLiteral(u"主线程已经执行完毕"));
}

bool PcHomeController::_multiPingAction(const QList<QList<ScanIpModel>> &shards)
{
    // No shard (a thread count below 1) would leave the scan waiting for workers that never come.
    if (shards.isEmpty()) {
        logger.i(QStringLiteral(u"扫描失败 - ") + QStringLiteral("no shard for %1 threads").arg(PlaceService::defaultThreadCount()));
        return false;
    }
    // The records are those of the farm whose records the scan cleared, with its alarm inputs
    // as they stand at the start.
    const PlaceService *places = placeService();
    const ScanParseContext context{m_scanPlaceId,
                                   places ? places->getEnableTriggerListByPlaceId(m_scanPlaceId) : QList<TriggerModel>(),
                                   places ? places->poolList() : QList<PoolModel>()};
    const Result<quint64> started =
        m_scanFanOut->start(shards, [&context](const QList<ScanIpModel> &shard, const QString &name) {
            return new ScanWorker(IsolateData{shard, context}, name);
        });
    if (!started) {
        logger.i(QStringLiteral(u"扫描失败 - ") + started.error());
        return false;
    }
    return true;
}

void PcHomeController::_parseAndSave(const ScanWindow &window)
{
    // An empty window is ignored.
    if (window.addresses == 0)
        return;
    // Progress counts addresses, not machines found: a window of 20 addresses without records
    // moves it by 20 and saves nothing.
    m_scanDone += window.addresses;
    m_unreadable.add(window.unreadable);
    emit updated({FleetUpdateIds::scanProgress});
    if (window.records.isEmpty())
        return;
    logger.i(QStringLiteral(u"准备解析并入库 ") + QString::number(window.records.size()));
    // Counted before the request is made. Together with m_savesAnswered it tells which saves a
    // requested page will already show.
    ++m_savesAsked;
    m_scanSaver->save(m_scanRun, window.records);
}

void PcHomeController::onBatchSaved(quint64 run, const QString &error)
{
    if (run != m_scanRun || !m_isScanning)
        return;
    // Failed saves are counted too. The number gives the position in the order of requests, and
    // leaving one out would put the comparison below out of step.
    ++m_savesAnswered;
    if (!error.isEmpty()) {
        logger.i(QStringLiteral(u"入库失败 - ") + error);
        ScanSaver::raiseFailure(QStringLiteral(u"扫描结果无法保存: "), error);
        return;
    }
    // The database thread answers in order: a page asked for after this save was asked for
    // will show it, and a second read behind a busy thread would only delay the scan's end.
    if (m_savesAnswered > m_pageCoversSaves)
        schedulePageRefresh();
}

void PcHomeController::schedulePageRefresh()
{
    // A timer that is running is not restarted: with results arriving all the time, each restart
    // would push the refresh further away. A burst of saves thus leads to one read at the end of
    // the gap.
    if (!m_pageRefreshTimer->isActive())
        m_pageRefreshTimer->start();
}

void PcHomeController::refreshScanPage()
{
    // onScanCounted() calls this directly while the timer is still waiting; stopping it prevents a
    // second read for the same saves.
    m_pageRefreshTimer->stop();
    ++m_pageReadsPending;
    // With 5 saves asked and 3 answered, this read queues behind all 5. Answers 4 and 5 then need
    // no further page, and a sixth save does.
    m_pageCoversSaves = m_savesAsked;
    m_scanSaver->readFirstPage(m_scanRun, currentPlaceId(), m_rowsPerPage);
}

void PcHomeController::onScanPageRead(quint64 run, const QList<MachineLogModel> &records, const QString &error)
{
    if (run != m_scanRun || !m_isScanning)
        return;
    // reScan() sets this to 0 and older answers were dropped above, so it counts the reads of the
    // current run that are still open.
    --m_pageReadsPending;
    if (error.isEmpty()) {
        // A scan shows page 1 as it saves.
        m_pageIndex = 1;
        m_dataSource->showRecords(1, m_rowsPerPage, records);
    } else {
        logger.i(QStringLiteral(u"入库失败 - ") + error);
    }
    // New rows have replaced the old ones on the grid, so the ticks are set again from
    // m_multipleMap.
    reSelect();
    emit updated({FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
    // The count came first and left the end of the scan to the last open page read.
    if (m_finishAfterPage && m_pageReadsPending == 0)
        finishScan();
}

void PcHomeController::_onScanDone()
{
    // The workers are done, but saves may still be waiting. The count queues behind them on the
    // database thread, so its answer includes their records.
    m_scanSaver->count(m_scanRun, currentPlaceId());
}

void PcHomeController::onScanCounted(quint64 run, qint64 count, const QString &error)
{
    if (run != m_scanRun || !m_isScanning)
        return;
    // A failed count keeps the old total and does not stop the scan from ending.
    if (error.isEmpty())
        m_totalCount = count;
    else
        logger.i(QStringLiteral(u"查询机器数量失败: ") + error);
    // A running timer means that saved rows have not been asked for yet. The read is made now,
    // because the scan would otherwise end before the timer fires.
    if (m_pageRefreshTimer->isActive())
        refreshScanPage();
    // The end has to wait: onScanPageRead() ignores answers once the scan is over, and the last
    // rows would stay off the table.
    if (m_pageReadsPending > 0) {
        m_finishAfterPage = true;
        return;
    }
    finishScan();
}

void PcHomeController::finishScan()
{
    m_finishAfterPage = false;
    // Measured from the start of the workers, so reading the addresses and clearing the farm
    // beforehand is not part of it.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_scanFanOut->startedAtMs();
    logger.i(QStringLiteral(u"tarsio计算完毕 整体结束, 已经kill所有线程. 耗时: [") + QString::number(elapsed)
             + QStringLiteral(u"],共扫描到机器数:[") + QString::number(m_totalCount) + QLatin1Char(']'));
    emit updated({FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
    // Taken before the end is announced, so a controller off the screen stays for its page.
    m_scanNotice = m_unreadable.notice();
    m_unreadable.clear();
    _endScan();
    // Comes after the count was answered, and so after the saves of this run that were queued
    // ahead of it.
    m_scanSaver->checkpoint();
    showScanNotice();
}

// Without a view the notice stays and onReturn() tries again. Once shown it is emptied in the same
// step, so it does not appear twice and awaitsItsPage() no longer waits for it.
void PcHomeController::showScanNotice()
{
    // A later scan's notice takes the place of one nobody has answered yet.
    if (m_view && !m_scanNotice.isEmpty())
        m_view->notice(UnreadableReplies::titleKey(), std::exchange(m_scanNotice, QString()));
}

// ---- columns ----

QList<GridColumns::Column> PcHomeController::gridColumns() const
{
    QList<GridColumns::Column> columns;
    columns.reserve(m_columnOrder.size());
    for (const QString &key : m_columnOrder) {
        // A column without properties of its own is 100 wide and cannot be sorted. Hidden columns
        // are in the list too, marked by their visibility, so positions match m_columnOrder.
        const ColumnPropertiesModel properties = m_columnProperties.value(key, ColumnPropertiesModel{false, 100});
        columns.append({key, getColumnName(key), getColumnVisibility(key), properties.minWidth.value_or(100),
                        properties.allowSorting.value_or(false)});
    }
    return columns;
}

QString PcHomeController::getColumnName(const QString &key) const
{
    return GridColumns::header(key, m_tempUnit);
}

bool PcHomeController::getColumnVisibility(const QString &key) const
{
    return GridColumns::visible(key, m_customColumns);
}

void PcHomeController::reorderGridColumns(int from, std::optional<int> to)
{
    const int count = static_cast<int>(m_columnOrder.size());
    // A drop without a target, onto itself or outside the list changes nothing. Moving 0 to 2
    // turns a, b, c into b, c, a.
    if (to && *to != from && from >= 0 && from < count && *to >= 0 && *to < count) {
        m_columnOrder.move(from, *to);
        storePreference(HiCache::getInstance().setStringList(PrefKeys::columnOrderKey, m_columnOrder));
        // The data source makes the same move on its own side, so both orders agree without
        // reading the page again.
        m_dataSource->moveColumn(from, *to);
        reSelect();
    }
    // Sent even when nothing moved, so the grid is drawn again in the order that holds.
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager, FleetUpdateIds::segmentButton});
}

void PcHomeController::onChangeCustomColumns(const CustomColumnsModel &model)
{
    // Applied before storing: if the write fails, the choice still holds for as long as this
    // controller lives.
    m_customColumns = model;
    storePreference(HiCache::getInstance().setString(PrefKeys::customColumnKey, compactJson(model.toJson())));
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::customColumnsDialog, FleetUpdateIds::dataPager});
}

// ---- selection ----

void PcHomeController::handleTableListCheckBox(const QList<GridRow> &added, const QList<GridRow> &removed)
{
    for (const GridRow &row : added) {
        const qint64 id = row.id();
        // A row already in the map keeps its copy, and rows with a negative id are not taken.
        if (id < 0 || m_multipleMap.contains(id))
            continue;
        GridRow copy = row;
        // The map holds a copy with the bare address, which is what the actions reading the
        // selection work with; the row in the table keeps its own text.
        copy.setValue(u"ip", GridRow::bareAddress(row.text(u"ip")));
        m_multipleMap.insert(id, copy);
    }
    // Removals come after additions, so a row named in both lists ends up not ticked.
    for (const GridRow &row : removed)
        m_multipleMap.remove(row.id());
    emit updated({FleetUpdateIds::segmentButton});
}

void PcHomeController::reSelect()
{
    // Looks only at the rows of the loaded page; ticks on other pages stay in the map until their
    // page comes back. The grid is given the data source's own rows, not the changed copies.
    QList<GridRow> selected;
    for (const GridRow &row : m_dataSource->rows()) {
        if (m_multipleMap.contains(row.id()))
            selected.append(row);
    }
    m_dataGridController->setSelectedRows(selected);
}

// ---- paging and search ----

void PcHomeController::reportPageLoad(const Result<void> &loaded)
{
    if (loaded) {
        m_loadFailureShown = false;
        return;
    }
    // Repeated failures raise one alert: three failed reloads in a row show it once, and a page
    // that loads makes the next failure visible again.
    if (m_loadFailureShown)
        return;
    m_loadFailureShown = true;
    alert(QStringLiteral(u"错误"), QStringLiteral(u"机器数据无法读取: ") + loaded.error());
}

double PcHomeController::calculatePageCount() const
{
    // An empty table still has one page, and the test also keeps the division from a zero page
    // size. Otherwise part of a page counts as a whole: 101 records at 50 a page give 3.
    if (m_totalCount == 0 || m_rowsPerPage == 0)
        return 1;
    return std::ceil(double(m_totalCount) / double(m_rowsPerPage));
}

bool PcHomeController::reloadPage(int page, const QString &search, PageLog log)
{
    // The Count kind loads without the search text, which is why the shown search becomes empty
    // below.
    const Result<void> loaded = log == PageLog::Count ? m_dataSource->fetchInitialData(page, m_rowsPerPage)
                                                      : m_dataSource->loadPage(page, m_rowsPerPage, search);
    // A page that could not be read leaves the rows, and so the page shown, as they were.
    if (loaded) {
        m_pageIndex = page;
        m_shownSearch = log == PageLog::Count ? QString() : search;
    }
    reportPageLoad(loaded);
    reSelect();
    return loaded.isOk();
}

void PcHomeController::onPageNavigationEnd(int index)
{
    logger.i(QStringLiteral(u"跳转到了End  ") + QString::number(index + 1));
    // The pager counts from 0 and the pages from 1, so index 0 loads page 1.
    reloadPage(index + 1);
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
}

void PcHomeController::changeRowsPerPage(std::optional<int> rows)
{
    if (!rows)
        return;
    // A page number means other records at another size: page 5 starts at record 81 with 20 rows
    // and at 201 with 50. The table therefore goes back to page 1.
    m_rowsPerPage = *rows;
    m_pageIndex = 1;
    reloadPage(1, {}, PageLog::Count);
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
}

void PcHomeController::onSubmitted(const QString &text)
{
    logger.i(QStringLiteral(u"点击了搜索框的提交 ") + text);
    // Rows ticked before the search may not be among its results; clearing them keeps a later
    // action from reaching machines out of sight.
    m_multipleMap.clear();
    m_pageIndex = 1;
    reloadPage(1, text);
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
}

void PcHomeController::refreshDataSource()
{
    logger.i(QStringLiteral(u"触发刷新数据源  pageIndex = ") + QString::number(m_pageIndex)
             + QStringLiteral(", rowsPerPage = ") + QString::number(m_rowsPerPage) + QStringLiteral("  "));
    readTempUnit();
    // The current farm may have changed: the pager counts the farm now shown.
    m_totalCount = countRecords();
    // The ticked rows may belong to the farm shown before, so they go before the page is read.
    // reloadPage() then sets the grid's ticks from the empty map.
    m_multipleMap.clear();
    reloadPage(m_pageIndex, {}, PageLog::Count);
    emit updated({FleetUpdateIds::pcHome, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
}
