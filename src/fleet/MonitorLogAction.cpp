/*
 * Runs a schedule whose ticks each start one pass over the selected miners, appending what they
 * reply to their files. triggerMonitorLog() checks the sheet and starts the run; from then on
 * _onTick() drives it until the counter passes the number of captures. Within a pass,
 * _captureNext() requests one device's reply, has it written, and goes on to the next device once
 * the write has answered. The writer thread works on copies and posts its result back, so the
 * run's counter and flags are not touched from there.
 */
#include "MonitorLogAction.h"

#include "core/constant/HiConstant.h"
#include "core/cron/CronJob.h"
#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "core/util/Clock.h"
#include "core/util/DecimalText.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "miner/detail/MachineDetailRefresh.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString kStopLine = QStringLiteral(u"停止计时器");

} // namespace

const QString MonitorLogAction::updateId = QStringLiteral("monitor_log_sheet_page");

MonitorLogAction::MonitorLogAction(PcHomeController &controller)
    : QObject(&controller)
    , m_controller(controller)
    , m_frequencyController(new TextFieldController(this))
{
    // One writer: the blocks of a file are appended in the order of the captures.
    m_writer.setMaxThreadCount(1);
}

// Defined here because the header only declares CronJob, and destroying the unique_ptr to it needs
// the full type.
MonitorLogAction::~MonitorLogAction() = default;

Clock &MonitorLogAction::clock() const
{
    // Without a registered place service the system clock is used, so file dates and the schedule
    // still have a time source.
    const PlaceService *places = PlaceService::to();
    return places ? places->clock() : Clock::system();
}

// ---- the sheet ----

QString MonitorLogAction::validateFrequency(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral(u"该字段为必填项");
    const std::optional<double> number = DecimalText::read(text);
    if (!number)
        return QStringLiteral(u"请输入数字");
    // Each kind of wrong input gets its own message: "0" and "3601" fail here, while "2.5" passes
    // the range and fails the digit test further down.
    if (*number < 1 || *number > 3600)
        return QStringLiteral(u"请输入1-3600之间的数字");
    // 2.5, 1e3 and the like read as numbers, but the schedule needs whole seconds.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    if (!digits.match(text).hasMatch())
        return Translator::instance().inLanguage(QStringLiteral(u"请输入整数秒数"),
                                                 QStringLiteral("Please enter a whole number of seconds"));
    return {};
}

bool MonitorLogAction::validateForm()
{
    m_frequencyError = validateFrequency(m_frequencyController->text());
    emit updated({updateId});
    return m_frequencyError.isEmpty();
}

std::optional<int> MonitorLogAction::captureCount(const QString &key)
{
    // The key only finds the entry; the number of captures is the entry's label read as a number.
    const std::optional<QString> label = HiConstant::valueOf(HiConstant::monitoringCycleListTxt(), key);
    if (!label)
        return std::nullopt;
    return label->toInt();
}

QString MonitorLogAction::cronText(int seconds, const QTime &start)
{
    if (seconds < 60)
        return QStringLiteral("*/%1 * * * * *").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 */%2 * * * *").arg(start.second()).arg(seconds / 60);
    return QStringLiteral("%1 */%2 * * *").arg(start.minute()).arg(seconds / 3600);
}

QList<ScanIpModel> MonitorLogAction::monitorDevices(const QList<GridRow> &rows)
{
    QList<ScanIpModel> devices;
    devices.reserve(rows.size());
    for (const GridRow &row : rows) {
        ScanIpModel device;
        device.ip = GridRow::bareAddress(row.text(u"ip"));
        device.port = 4028;
        device.machineType = row.text(u"machineType");
        device.dna = row.text(u"dna");
        device.type = row.text(u"type");
        devices.append(device);
    }
    return devices;
}

void MonitorLogAction::_buildLogMonitorDialog()
{
    if (m_view)
        m_view->openSheet({FleetView::Sheet::MonitorLog, 900, 900, 0.9, 0});
}

void MonitorLogAction::changeMonitoringCycle(const QString &key)
{
    m_selectedCycle = key;
    emit updated({updateId});
}

void MonitorLogAction::triggerMonitorLog()
{
    QStringList ids;
    for (const qint64 id : m_controller.multipleMap().ids())
        ids.append(QString::number(id));
    logger.i(QStringLiteral(u"开启监控日志 multipleMap = [") + ids.join(QStringLiteral(", ")) + QLatin1Char(']'));
    // The interval is checked before the selection, so its message stands at the field even when
    // no machine is ticked.
    if (!validateForm())
        return;
    if (m_controller.multipleMap().isEmpty()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择机器"));
        return;
    }
    if (m_isMonitoring) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"已日志监控中"));
        return;
    }
    // The devices are built from the ticked rows now; ticking or clearing rows later does not
    // change a run that is going.
    const Result<bool> started = startMonitorLogCron(monitorDevices(m_controller.multipleMap().rows()));
    if (!started) {
        alert(QStringLiteral(u"错误"), started.error());
        return;
    }
    if (m_view) {
        FleetView::SnackBar snackBar;
        snackBar.text = Translator::instance().translate(QStringLiteral(u"监控日志已开启"));
        snackBar.width = 800;
        snackBar.closed = [] { logger.i(QStringLiteral(u"SnackBar关闭了")); };
        m_view->showSnackBar(snackBar);
        m_view->closeTopSheet();
    }
    // Clearing the sheet does not disturb the run, which works from the copy of its settings in
    // m_monitorLogModel.
    reset();
}

void MonitorLogAction::reset()
{
    m_selectedCycle = QStringLiteral("1");
    m_frequencyController->clear();
    m_frequencyError.clear();
    emit updated({updateId});
}

// ---- the run ----

Result<bool> MonitorLogAction::startMonitorLogCron(const QList<ScanIpModel> &devices)
{
    if (m_isMonitoring)
        return Result<bool>::fail(QStringLiteral(u"已日志监控中"));
    const QString frequency = m_frequencyController->text();
    // Checked again because this method can be called without the form check. It also guarantees
    // that toInt() below sees nothing but digits with a value from 1 to 3600.
    if (const QString error = validateFrequency(frequency); !error.isEmpty())
        return Result<bool>::fail(error);
    const std::optional<int> captures = captureCount(m_selectedCycle);
    if (!captures)
        return Result<bool>::fail(Translator::instance().inLanguage(QStringLiteral(u"执行次数无效: "),
                                                                    QStringLiteral("Unknown number of captures: "))
                                  + m_selectedCycle);
    const int seconds = frequency.toInt();

    logger.i(QStringLiteral(u"开始计时器"));
    logger.i(QStringLiteral(u"执行次数: ") + QString::number(*captures) + QStringLiteral(u"次"));
    logger.i(QStringLiteral(u"执行频率: ") + QString::number(seconds) + QStringLiteral(u"秒"));

    Clock &wallClock = clock();
    const QDateTime now = wallClock.now();
    const Result<CronExpression> expression = CronExpression::parse(cronText(seconds, now.time()));
    if (!expression)
        return Result<bool>::fail(expression.error());

    // The refusals all lie above this line, so a failed start leaves the last run's settings,
    // counter and job as they were.
    m_monitorLogModel = MonitorLogModel{*captures, seconds, devices, now};
    // The job's callback keeps this number. Once m_run has moved on, a late tick or the end of an
    // old capture no longer matches it.
    const quint64 run = ++m_run;
    m_monitorCounter = 1;
    // A capture of a stopped run may still be under way: the first tick waits for it.
    m_tickHeld = false;
    m_isMonitoring = true;
    m_monitorLogProgress = 0;
    showProgress();
    // Replaces the job of the run before, which _endRun() has closed by now.
    m_monitorCron = std::make_unique<CronJob>(
        expression.value(),
        [this, run] {
            _onTick(run);
            // Captures are held here, never skipped by the job.
            return QtFuture::makeReadyFuture();
        },
        wallClock);
    return Result<bool>::ok(true);
}

void MonitorLogAction::_onTick(quint64 run)
{
    if (run != m_run || !m_isMonitoring)
        return;
    // One flag holds the tick, so three ticks during a slow capture leave a single one to run
    // afterwards.
    if (m_capturing) {
        m_tickHeld = true;
        return;
    }
    const int captures = static_cast<int>(m_monitorLogModel->monitoringCycle);
    // With 3 captures, the first three ticks capture and the fourth finds the counter at 4 and
    // ends the run. The end therefore comes with the tick after the last capture, or at once if
    // that tick was held.
    if (m_monitorCounter > captures) {
        _endRun();
        showProgress();
        return;
    }
    logger.i(QStringLiteral(u"触发计时器"));
    // Set as the capture begins: the first of 4 shows 25, and the last shows 100 while it is still
    // working.
    m_monitorLogProgress = double(m_monitorCounter) / captures * 100;
    showProgress();
    // Must be set before the call: with no devices `done` runs inside it, and setting the flag
    // afterwards would leave it on and hold the ticks that follow.
    m_capturing = true;
    createMonitorLog([this, run] {
        m_capturing = false;
        if (run == m_run)
            ++m_monitorCounter;
        // A held tick belongs to the run going now, which may be a newer one.
        if (m_tickHeld) {
            // Cleared before the call, because that tick may start a capture whose own end looks
            // at the flag again.
            m_tickHeld = false;
            _onTick(m_run);
        }
    });
}

// Back to idle; a capture under way completes, but its end counts for no run, and the next
// run's first capture waits for it.
void MonitorLogAction::_endRun()
{
    // The job is closed but kept, since the last tick reaches this point from inside the job's own
    // callback.
    if (m_monitorCron) {
        logger.i(kStopLine);
        m_monitorCron->close();
    }
    ++m_run;
    m_isMonitoring = false;
    m_monitorCounter = 1;
    m_monitorLogProgress = 0;
    m_tickHeld = false;
    // Sent last, so a listener that asks isMonitoring() is told false.
    emit runEnded();
}

void MonitorLogAction::stopMonitorLog()
{
    _endRun();
}

void MonitorLogAction::showProgress()
{
    if (m_view)
        m_view->showMonitorLogProgress(m_monitorLogProgress);
}

// ---- one capture ----

void MonitorLogAction::createMonitorLog(std::function<void()> done)
{
    logger.i(QStringLiteral(u"创建监控日志：主线数据已经生成完毕"));
    _parseAndGenerateLogFile(m_monitorLogModel->selectedMachineIPs, [done = std::move(done)] {
        logger.i(QStringLiteral(u"创建监控日志：主线程已经执行完毕"));
        done();
    });
}

void MonitorLogAction::_parseAndGenerateLogFile(const QList<ScanIpModel> &devices, std::function<void()> done)
{
    if (devices.isEmpty()) {
        done();
        return;
    }
    auto pass = std::make_shared<CapturePass>();
    // A copy, because a new run can replace m_monitorLogModel while this pass is still going.
    pass->devices = devices;
    pass->done = std::move(done);
    _captureNext(pass);
}

void MonitorLogAction::_captureNext(const std::shared_ptr<CapturePass> &pass)
{
    if (pass->next >= pass->devices.size()) {
        pass->done();
        return;
    }
    // The index moves on before the request, so after a good or a failed write it is enough to
    // call _captureNext() again.
    const ScanIpModel &device = pass->devices.at(pass->next++);
    // The date is taken at each device's turn: in a pass that crosses midnight, the later miners
    // go to the new day's folder.
    const QString folder = MonitorLogFile::folder(QDir::currentPath(), clock().now().date());
    const QString fileName = MonitorLogFile::fileName(Translator::instance().translate(QStringLiteral(u"机器日志")),
                                                      device.ip.value_or(QString()), device.dna.value_or(QString()),
                                                      device.type.value_or(QString()));
    MachineDetailRequest request;
    request.row.ip = device.ip;
    request.row.machineType = device.machineType;
    request.road = MachineDetailRoad::Reply;
    // The callbacks hold the shared pass, which keeps the device list and `done` alive between the
    // replies and the writes.
    MachineDetailRefresh::start(this, request, [this, pass, folder, fileName](const MachineDetailReply &reply) {
        // An empty reply is not skipped: block() writes "null" for it, so the file still shows the
        // time of the attempt.
        const QString block = MonitorLogFile::block(clock().now(), reply.statistics);
        _write(folder, fileName, block, [this, pass, folder](const Result<MonitorLogFile::Written> &written) {
            if (!written) {
                // One miner's file failing never costs the other miners their block.
                logger.i(QStringLiteral(u"准备创建日志数据解析失败 - ") + LogText::outside(written.error()));
                _captureNext(pass);
                return;
            }
            logger.i((written.value().folderCreated ? QStringLiteral(u"创建了文件夹: ") : QStringLiteral(u"文件夹已存在: "))
                     + LogText::outside(folder));
            logger.i(QStringLiteral(u"成功生成日志文件: ") + LogText::outside(written.value().path));
            _captureNext(pass);
        });
    });
}

void MonitorLogAction::_write(const QString &folder, const QString &fileName, const QString &block,
                              std::function<void(const Result<MonitorLogFile::Written> &)> written)
{
    // The pool is waited for before this object goes, so the answer always finds it.
    m_writer.start([this, folder, fileName, block, written = std::move(written)] {
        const Result<MonitorLogFile::Written> result = MonitorLogFile::append(folder, fileName, block);
        // Queued to this object's thread, where `written` continues the pass; called directly, it
        // would run on the writer thread.
        QMetaObject::invokeMethod(this, [written, result] { written(result); }, Qt::QueuedConnection);
    });
}

void MonitorLogAction::alert(const QString &title, const QString &message)
{
    // With the page closed there is nothing to show the message on, so it goes to the log.
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
