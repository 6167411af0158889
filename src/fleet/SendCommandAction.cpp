/*
 * Sends the typed command to the selected addresses and gathers the replies under their keys.
 * sendCommand checks the text, makes one device per address and passes the shards to
 * _multiCommandAction, which creates a FanOut of CommandWorker objects. Its signals lead back
 * here: batches go to _parseCommandAndSave, while the end of a run or a reported start failure
 * lowers the sending flag and emits runEnded. Runs may overlap; they share that flag and
 * m_commandResults, which keeps its entries until reset.
 */
#include "SendCommandAction.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "core/util/FieldText.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

const QString SendCommandAction::updateId = QStringLiteral("send_command_sheet");

SendCommandAction::SendCommandAction(PcHomeController &controller)
    : QObject(&controller)
    , m_controller(controller)
    , m_commandController(new TextFieldController(this))
    , m_sendToController(new TextFieldController(this))
{
}

QStringList SendCommandAction::selectedAddresses() const
{
    return m_controller.multipleMap().addresses();
}

QString SendCommandAction::validateCommand(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral(u"该字段为必填项");
    // A line break would make the miner read two commands.
    if (FieldText::hasControl(text))
        return QStringLiteral(u"指令不能包含换行、制表符或其他控制字符");
    return {};
}

bool SendCommandAction::validateForm()
{
    // Stored even when empty, so a corrected text takes the earlier message off the sheet.
    m_commandError = validateCommand(m_commandController->text());
    emit updated({updateId});
    return m_commandError.isEmpty();
}

void SendCommandAction::_buildSendCommandDialog()
{
    if (m_view)
        m_view->openSheet({FleetView::Sheet::SendCommand, 700, 700, 0.9, 0});
}

void SendCommandAction::sendCommand()
{
    if (!validateForm())
        return;
    const QStringList addresses = selectedAddresses();
    // Leaving before the flag is raised means an empty selection creates no run and changes
    // nothing on the sheet.
    if (addresses.isEmpty())
        return;
    // Raised before the run is made, because a failed start lowers it inside _multiCommandAction;
    // raising it afterwards would leave it set with nothing running.
    setSending(true);

    QList<ScanIpModel> devices;
    devices.reserve(addresses.size());
    for (const QString &address : addresses) {
        ScanIpModel device;
        device.ip = address;
        device.port = 4028;
        devices.append(device);
    }
    const int threads = PlaceService::defaultThreadCount();
    // Used for the log only; the split is made by FanOut::shards from the same two values. With 8
    // threads, 5 addresses log 5 and 300 addresses log 8.
    const qsizetype k = std::min<qsizetype>(devices.size(), threads);
    logger.i(QStringLiteral(u"需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
    _multiCommandAction(FanOut::shards(devices, threads));
    emit updated({updateId});
}

void SendCommandAction::_multiCommandAction(const QList<QList<ScanIpModel>> &shards)
{
    // Holds what the shards have in common; the factory below copies it and adds the shard's own
    // devices. The delay is multiplied by 1000 and rounded, so 0.25 becomes 250, and without a
    // PlaceService the field keeps its default.
    IsolateMultiMessageData prototype;
    prototype.cmdList = {m_commandController->text()};
    if (const PlaceService *places = PlaceService::to())
        prototype.threadDelayMs = static_cast<int>(std::lround(places->threadDelay() * 1000));

    // Each send is a run of its own: a second send while one runs does not disturb it.
    auto *run = new FanOut(this);
    // A couple of hundred thread starts would hold the window for a moment.
    run->setStartsInBackground(true);
    connect(run, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseCommandAndSave(payload.toStringList()); });
    // The run is the sender of this signal, so it is released with deleteLater and not deleted in
    // the middle of its own emission. The flag falls before runEnded, so listeners already see the
    // sending state as over.
    connect(run, &FanOut::finished, this, [this, run](quint64) {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - run->startedAtMs();
        logger.i(QStringLiteral(u"计算完毕 整体结束, 已经kill所有线程. 耗时: [") + QString::number(elapsed) + QLatin1Char(']'));
        setSending(false);
        run->deleteLater();
        emit runEnded();
    });
    connect(run, &FanOut::startFailed, this, [this, run](quint64, const QString &error) {
        // The error is logged where the start failed; the sheet's Send comes back.
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"), error);
        setSending(false);
        run->deleteLater();
        emit runEnded();
    });
    // The factory refers to prototype, which is gone once this function returns, so start must
    // make its calls to the factory before then.
    const Result<quint64> started = run->start(shards, [&prototype](const QList<ScanIpModel> &shard, const QString &name) {
        IsolateMultiMessageData data = prototype;
        data.ips = shard;
        return new CommandWorker(std::move(data), name);
    });
    if (!started)
        logger.i(started.error());
    if (!started || !run->isRunning()) {
        // No worker runs, so no finished message will come to clear the flag.
        delete run;
        setSending(false);
    }
}

void SendCommandAction::_parseCommandAndSave(const QStringList &batch)
{
    logger.i(QStringLiteral(u"发送指令, 收到返回值 [") + LogText::outside(batch) + QLatin1Char(']'));
    for (const QString &text : batch) {
        // With exceptions turned off, malformed text yields a discarded value, and the failure is
        // handled through decode's result.
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        const Result<KeyValueModel<QString>> entry = KeyValueModel<QString>::decode(json);
        if (!entry) {
            // The replies stored before it stay; the sheet is not told until the next batch.
            logger.i(LogText::outside(entry.error()));
            return;
        }
        m_commandResults.set(entry.value().key, entry.value().value);
    }
    emit updated({updateId});
}

// A send still under way is not stopped: its later batches fill the cleared replies again.
void SendCommandAction::reset()
{
    m_commandController->clear();
    m_sendToController->clear();
    m_commandResults.clear();
    m_commandError.clear();
    emit updated({updateId});
}

void SendCommandAction::setSending(bool sending)
{
    // Overlapping sends raise the flag twice, but the signal goes out only on a real change.
    if (m_isSendingCommand == sending)
        return;
    m_isSendingCommand = sending;
    emit isSendingCommandChanged(sending);
}

bool SendCommandAction::isRunning() const
{
    // Asks the runs themselves, since overlapping runs share one flag. An ended run stays a child
    // until its deferred deletion, so finding a child is not enough.
    const QList<FanOut *> runs = findChildren<FanOut *>(Qt::FindDirectChildrenOnly);
    return std::any_of(runs.cbegin(), runs.cend(), [](const FanOut *run) { return run->isRunning(); });
}
