/*
 * Runs command lists on the selected miners and reports how they ended. A button key leads to a
 * fixed command list, confirmed first for some keys, or to an operation registered for it.
 * Selected rows become devices, FanOut splits them into shards, and the three multi methods all
 * end in startRun, which creates a CommandRun and ties its end signals to the result message. A
 * result that arrives while no view is attached waits in m_keptResults, and each closed message
 * brings up the next one.
 */
#include "QuickActions.h"

#include "fleet/FleetUpdateIds.h"
#include "core/constant/HiConstant.h"
#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "fleet/CommandRun.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/ModeSwitchWorker.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kReboot = QStringLiteral("ascset|0,reboot,1");

// Two shards of two devices and one print as "[a, b], [c]". It runs on a pool thread, so it may
// use its argument but no state of the controller.
QString printShards(const QList<QList<ScanIpModel>> &shards)
{
    QStringList printed;
    for (const QList<ScanIpModel> &shard : shards) {
        QStringList devices;
        for (const ScanIpModel &device : shard)
            devices.append(LogText::outside(device.toString())); // mask and gateway came from the miner
        printed.append(QLatin1Char('[') + devices.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    return printed.join(QStringLiteral(", "));
}

QString cell(const GridRow &row, QStringView key)
{
    // A null value becomes empty text, so a device made from an incomplete row has empty fields.
    const QVariant value = row.value(key);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QuickActions::QuickActions(PcHomeController &controller)
    : QObject(&controller)
    , m_controller(controller)
{
}

void QuickActions::setOperation(const QString &key, std::function<void()> operation)
{
    // A later registration for the same key replaces the earlier one. A key that has a fixed
    // command list never reaches its operation, because onSegmentPressed tries the list first.
    m_operations.insert(key, std::move(operation));
}

QStringList QuickActions::commandList(const QString &key)
{
    if (key == u"1")
        return {QStringLiteral("ascset|0,led,0-1")};
    if (key == u"2")
        return {QStringLiteral("ascset|0,led,0-0")};
    if (key == u"3")
        return {kReboot};
    // The reboot follows the address change here and for "10"; turned round, the machine would be
    // going down before the change reached it.
    if (key == u"8")
        return {QStringLiteral("ascset|0,ip,d"), kReboot};
    // The placeholders let one list serve machines with different addresses; quickActionDevices
    // puts the address, mask and gateway on each device.
    if (key == u"10")
        return {QStringLiteral("ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]"), kReboot};
    if (key == u"11")
        return {QStringLiteral("ascset|0,softoff")};
    if (key == u"13")
        return {QStringLiteral("ascset|0,softon,1")};
    // An empty list means that the key has no fixed commands, and onSegmentPressed chooses its
    // path by that.
    return {};
}

QList<ScanIpModel> QuickActions::quickActionDevices(const QList<GridRow> &rows)
{
    QList<ScanIpModel> devices;
    devices.reserve(rows.size());
    for (const GridRow &row : rows) {
        ScanIpModel device;
        device.ip = cell(row, u"ip");
        device.port = 4028;
        // The static-address command sets each machine to the address it already has.
        device.targetIp = device.ip;
        device.mask = cell(row, u"mask");
        device.gateway = cell(row, u"gateway");
        device.cpuType = cell(row, u"cpu");
        device.machineType = cell(row, u"machineType");
        devices.append(device);
    }
    return devices;
}

// Sets no target address, mask or gateway, so a command list with those placeholders needs
// quickActionDevices instead.
QList<ScanIpModel> QuickActions::operationDevices(const QList<GridRow> &rows)
{
    QList<ScanIpModel> devices;
    devices.reserve(rows.size());
    for (const GridRow &row : rows) {
        ScanIpModel device;
        device.ip = cell(row, u"ip");
        device.port = 4028;
        device.cpuType = cell(row, u"cpu");
        device.machineType = cell(row, u"machineType");
        devices.append(device);
    }
    return devices;
}

void QuickActions::onSegmentPressed(const QString &key)
{
    const std::optional<QString> label = HiConstant::valueOf(HiConstant::buttonListTxt(), key);
    logger.i(QStringLiteral(u"点击按钮: ") + key + QStringLiteral(", value: ") + label.value_or(QStringLiteral("null")));
    if (!commandList(key).isEmpty()) {
        _buildCommonCommandDialog(key);
        return;
    }
    // A key with neither commands nor an operation leaves just the log line above.
    const auto operation = m_operations.constFind(key);
    if (operation != m_operations.cend())
        (*operation)();
}

void QuickActions::_buildCommonCommandDialog(const QString &key)
{
    QString question;
    if (key == u"8" || key == u"10")
        question = QStringLiteral(u"修改后机器会自动进行重启");
    else if (key == u"11" || key == u"13")
        question = QStringLiteral(u"确认要继续执行吗?");
    // No question means no confirmation: of the keys with commands, "1", "2" and "3" start at
    // once, the last of them being the plain reboot.
    if (question.isEmpty()) {
        runQuickAction(key);
        return;
    }
    // Without a view nobody can agree, so nothing is run.
    if (!m_view)
        return;
    const QPointer<QuickActions> guard(this);
    m_view->confirm(QStringLiteral(u"注意"), question, QStringLiteral(u"确定"), QStringLiteral(u"取消"),
                    [guard, key](bool ok) {
                        if (ok && guard)
                            guard->runQuickAction(key);
                    });
}

void QuickActions::runQuickAction(const QString &key)
{
    const RowSelection &selection = m_controller.multipleMap();
    if (selection.isEmpty()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择机器"));
        return;
    }
    // The sheet has to be open before the run starts, because the result message closes the top
    // sheet when the run ends.
    _showDelayDialog();
    // From here on every way out that starts no run closes the busy sheet again.
    try {
        const QList<ScanIpModel> devices = quickActionDevices(selection.rows());
        const int threads = PlaceService::defaultThreadCount();
        const qsizetype k = std::min<qsizetype>(devices.size(), threads);
        logger.i(QStringLiteral(u"需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
        // There are three outcomes: an error, false for a start that launched nothing, and true.
        // In the first two no end signal will follow, so the sheet is closed here; in the third
        // the run's end closes it.
        const Result<bool> started = multiCommonAction(FanOut::shards(devices, threads), commandList(key));
        if (!started) {
            logger.i(started.error());
            closeBusySheet();
        } else if (!started.value()) {
            closeBusySheet();
        }
    } catch (const std::exception &error) {
        logger.i(QString::fromUtf8(error.what()));
        closeBusySheet();
    }
}

void QuickActions::_showDelayDialog()
{
    logger.i(QStringLiteral(u"展示过渡动画"));
    if (m_view)
        m_view->openSheet({FleetView::Sheet::Busy, 400, 560, 0.9, 0});
}

void QuickActions::closeBusySheet()
{
    if (m_view)
        m_view->closeTopSheet();
}

Result<bool> QuickActions::multiCommonAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList,
                                             bool showSnackBar)
{
    // A couple of thousand devices make a line of a quarter of a megabyte, which would hold
    // the window while it is written: it is made and written on a pool thread.
    QThreadPool::globalInstance()->start([devicesList, commands = cmdList.join(QStringLiteral(", "))] {
        // The lambda owns copies of the shards and of the joined commands and does not touch this
        // object, which may be deleted before the line is written.
        logger.i(QStringLiteral(u"multiCommonAction 开始执行 - devicesList = [") + printShards(devicesList)
                 + QStringLiteral(u"] cmdList = [") + commands + QLatin1Char(']'));
    });
    IsolateMultiMessageData prototype;
    prototype.cmdList = cmdList;
    return startRun(devicesList, std::move(prototype), showSnackBar);
}

Result<bool> QuickActions::_multiChangePoolAction(const QList<QList<ScanIpModel>> &devicesList,
                                                  const IsolateMultiMessageData &prototype)
{
    // The commands are not logged on this path, unlike in multiCommonAction: they contain the
    // admin and the pool password. Keep them out of any log line added here.
    return startRun(devicesList, prototype, true);
}

Result<bool> QuickActions::_multiSwitchModeAction(const QList<QList<ScanIpModel>> &devicesList,
                                                  const QStringList &cmdList)
{
    IsolateMultiMessageData prototype;
    prototype.cmdList = cmdList;
    // Only this path passes a worker factory; the other two leave it to startRun's default.
    return startRun(devicesList, std::move(prototype), true, [](IsolateMultiMessageData data, const QString &name) {
        return new ModeSwitchWorker(std::move(data), name);
    });
}

Result<bool> QuickActions::startRun(const QList<QList<ScanIpModel>> &shards, IsolateMultiMessageData prototype,
                                    bool showSnackBar, const CommandRun::MakeWorker &make)
{
    // Refused before a run exists, so there is nothing to clean up. The caller gets the error as
    // well as the operator.
    if (prototype.cmdList.isEmpty()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"指令为空"));
        const QString error = QStringLiteral(u"错误: 指令为空 cmdList = []");
        logger.i(error);
        return Result<bool>::fail(error);
    }
    if (const PlaceService *places = PlaceService::to())
        prototype.threadDelayMs = static_cast<int>(std::lround(places->threadDelay() * 1000));

    // The run is a child of this object, which is how isRunning finds it and how it is destroyed
    // if this object goes first.
    auto *run = new CommandRun(this);
    const Result<bool> started = run->start(shards, prototype, make);
    if (!started || !started.value()) {
        // Nothing is connected yet and start has returned, so the run can be deleted at once. It
        // must not remain as a child that never ends.
        delete run;
        return started;
    }
    // Raised once for each run that will report, and lowered by whichever end handler below is
    // called; the count relies on a run ending with one of the two signals. Both are connected
    // after start has returned, so a signal emitted inside start would not be seen.
    if (showSnackBar)
        ++m_reportingRuns;
    connect(run, &CommandRun::finished, this, [this, run, showSnackBar] {
        if (showSnackBar) {
            --m_reportingRuns;
            showSnackMessage(run->successList(), run->failList());
        }
        // The run is still emitting the signal that led here, so deleting it directly would
        // destroy it under its own call.
        run->deleteLater();
        emit runEnded();
    });
    connect(run, &CommandRun::startFailed, this, [this, run, showSnackBar](const QString &error) {
        // No result follows: the busy sheet, or the operation's own, gives way to the reason.
        if (showSnackBar) {
            --m_reportingRuns;
            closeBusySheet();
            alert(QStringLiteral(u"错误"), error);
        }
        run->deleteLater();
        emit runEnded();
    });
    return started;
}

bool QuickActions::isRunning() const
{
    // A run that has ended stays a child until its deferred deletion, so finding one is not enough
    // and each is asked for its state.
    const QList<CommandRun *> runs = findChildren<CommandRun *>(Qt::FindDirectChildrenOnly);
    return std::any_of(runs.cbegin(), runs.cend(), [](const CommandRun *run) { return run->isRunning(); });
}

FleetView::SnackBar QuickActions::resultMessage(const QStringList &successList, const QStringList &failList)
{
    const Translator &translator = Translator::instance();
    FleetView::SnackBar snackBar;
    // With 3 successes and 2 failures the text has two lines, counting 3 and 2. Without failures
    // there is one line and no action button.
    snackBar.text = translator.translate(QStringLiteral(u"操作成功"), {{QStringLiteral("count"), QString::number(successList.size())}});
    // The message may stay on screen longer than this object lives, so both of its callbacks go
    // through the guard.
    const QPointer<QuickActions> guard(this);
    if (!failList.isEmpty()) {
        snackBar.text += QLatin1Char('\n')
            + translator.translate(QStringLiteral(u"操作失败"), {{QStringLiteral("count"), QString::number(failList.size())}});
        snackBar.actionLabel = translator.translate(QStringLiteral(u"查看失败列表"));
        snackBar.action = [guard, failList] {
            if (guard)
                guard->showFailedList(failList);
        };
    }
    // Set with or without failures, because closing a message is what brings up the next kept one:
    // three waiting results appear one after another.
    snackBar.closed = [guard] {
        logger.i(QStringLiteral(u"SnackBar关闭了, 清空successList 与 failList"));
        // The next result that came while the page was away.
        if (guard)
            guard->showKeptResults();
    };
    return snackBar;
}

void QuickActions::showSnackMessage(const QStringList &successList, const QStringList &failList)
{
    const FleetView::SnackBar snackBar = resultMessage(successList, failList);
    if (!m_view) {
        logger.i(snackBar.text);
        // The two lists are kept rather than the finished message, so its text is translated when
        // it is at last shown.
        m_keptResults.append({successList, failList});
        return;
    }
    m_view->showSnackBar(snackBar);
    m_view->closeTopSheet();
}

void QuickActions::showKeptResults()
{
    if (!m_view || m_keptResults.isEmpty())
        return;
    // The oldest result comes first, and it leaves the list before it is shown, so closing its
    // message moves on to the next instead of repeating it.
    const auto [successList, failList] = m_keptResults.takeFirst();
    // Its run's sheet went with the page: a sheet open now belongs to other work and stays.
    showResultMessage(successList, failList);
}

void QuickActions::showResultMessage(const QStringList &successList, const QStringList &failList)
{
    if (m_view)
        m_view->showSnackBar(resultMessage(successList, failList));
}

void QuickActions::showFailedList(const QStringList &failList)
{
    // The address search lists exact addresses only when it holds a ",", so a single
    // address keeps one too and never matches the addresses that merely contain it.
    QString addresses = failList.join(QLatin1Char(','));
    if (failList.size() == 1)
        addresses += QLatin1Char(',');
    // The failed machines are a search of their own: from its first page, none selected.
    m_controller.handleTableListCheckBox({}, m_controller.multipleMap().rows());
    m_controller.reloadPage(1, addresses);
    // The search box gets the very text that was loaded, added comma included, so that the box and
    // the listed rows agree.
    m_controller.searchController()->setText(addresses);
    emit updated({FleetUpdateIds::dataTable, FleetUpdateIds::dataPager, FleetUpdateIds::homeSearch,
                  FleetUpdateIds::segmentButton});
}

void QuickActions::alert(const QString &title, const QString &message)
{
    // While the page is away the message is logged instead, so a run that fails then still leaves
    // its reason.
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
