/*
 * Gives miners new addresses in the order in which their lamps are found lit. Opening the sheet
 * copies the controller's rows and fills the network fields from the computer's settings.
 * Listening runs LED watchers over the rows without an order, and each reported address gets the
 * next order and the matching address of the typed range. Saving hands the rows that have a
 * target, with the command templates, to QuickActions. These steps share the row list, the
 * listening flag and the opening counter, and announce changed parts through updated().
 */
#include "ChangeIpAction.h"

#include "core/log/Logger.h"
#include "core/network/PcNetworkInfo.h"
#include "core/network/SystemNetworkInfo.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/FleetView.h"
#include "fleet/GridRow.h"
#include "fleet/PcHomeController.h"
#include "fleet/QuickActions.h"
#include "fleet/TextFieldController.h"
#include "miner/ip/ParseIpUtils.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/IsolateMultiMessageData.h"
#include "miner/worker/LedWatcher.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

const QString kRequired = QStringLiteral(u"该字段为必填项");

// Finds the pattern anywhere in the text, so a whole-field check depends on the pattern having its
// own anchors.
bool matches(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

const QString ChangeIpAction::inputsId = QStringLiteral("change_ip_settings_inputs");
const QString ChangeIpAction::buttonsId = QStringLiteral("change_ip_settings_buttons");
const QString ChangeIpAction::gridId = QStringLiteral("change_ip_settings_grid");
const QString ChangeIpAction::rangeExample = QStringLiteral("e.g. 192.168.3.1\ne.g. 192.168.3.1-10");
const QString ChangeIpAction::addressExample = QStringLiteral("e.g. 192.168.3.1");

ChangeIpAction::ChangeIpAction(PcHomeController &controller, QuickActions &actions)
    : QObject(&controller)
    , m_controller(controller)
    , m_actions(actions)
    , m_targetIp(new TextFieldController(this))
    , m_mask(new TextFieldController(this))
    , m_gateway(new TextFieldController(this))
    , m_dns1(new TextFieldController(this))
    , m_dns2(new TextFieldController(this))
    , m_ledRun(new FanOut(this))
{
    // The target range is not among these because nothing prefills it. The other four remember
    // that they were typed in, so a late answer about the computer's settings does not overwrite
    // the operator's text.
    for (TextFieldController *field : {m_mask, m_gateway, m_dns1, m_dns2}) {
        connect(field, &TextFieldController::textChanged, this, [this, field] {
            if (!m_prefilling)
                m_typed.insert(field);
        });
    }
    // The watchers' stop ports arrive as kind 2 messages, so the run has to accept those.
    m_ledRun->setAcceptsKind2(true);
    // A couple of hundred thread starts would hold the window for a moment.
    m_ledRun->setStartsInBackground(true);
    // A failed start must unlock the form just as a finished run does.
    connect(m_ledRun, &FanOut::startFailed, this, &ChangeIpAction::_changeIpListenOver);
    connect(m_ledRun, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseLedStatusResult(payload.toString()); });
    connect(m_ledRun, &FanOut::kind2Received, this, [this](quint64, const QVariant &payload) {
        logger.i(QStringLiteral(u"收到 循环指令线程的sendPort"));
        m_ledStopPorts.append(payload.value<MessagePort>());
    });
    connect(m_ledRun, &FanOut::finished, this, [this](quint64) {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_ledRun->startedAtMs();
        logger.i(QStringLiteral(u"计算完毕 整体结束, 已经kill所有线程. 耗时: [") + QString::number(elapsed) + QLatin1Char(']'));
        _changeIpListenOver();
    });
}

ChangeIpAction::~ChangeIpAction() = default;

// Returns the message to show, empty when the text is acceptable. Both address patterns pass here,
// while validateAddress takes the first one only.
QString ChangeIpAction::validateRange(const QString &text)
{
    if (text.isEmpty())
        return kRequired;
    if (matches(ParseIpUtils::ipType1(), text) || matches(ParseIpUtils::ipType2(), text))
        return {};
    return rangeExample;
}

// With manual off any text passes, even an empty one, so the network fields cannot block a Save
// that does not use them.
QString ChangeIpAction::validateAddress(const QString &text, bool manual)
{
    if (!manual)
        return {};
    if (text.isEmpty())
        return kRequired;
    return matches(ParseIpUtils::ipType1(), text) ? QString() : addressExample;
}

bool ChangeIpAction::validateForm()
{
    // From here on the form counts as checked; opening the sheet, sending the changes and reset()
    // take that back.
    m_formChecked = true;
    bool valid = validateRange(m_targetIp->text()).isEmpty();
    for (const TextFieldController *field : {m_mask, m_gateway, m_dns1, m_dns2})
        valid = validateAddress(field->text(), m_manualNetwork).isEmpty() && valid;
    emit updated({inputsId});
    return valid;
}

QStringList ChangeIpAction::commands(const QString &dns1, const QString &dns2, const QString &mask, const QString &gateway)
{
    return {
        QStringLiteral("ascset|0,dns,") + dns1 + QLatin1Char(',') + dns2,
        QStringLiteral("ascset|0,ip,s,[%ip%],") + mask + QLatin1Char(',') + gateway,
        CommandWorker::rebootCommand,
    };
}

// A registered PcNetworkInfo wins and is looked up at each call; otherwise one SystemNetworkInfo
// is made at first need and kept. The caller does not own the pointer.
PcNetworkInfo *ChangeIpAction::networkInfo()
{
    if (PcNetworkInfo *registered = ServiceRegistry::instance().find<PcNetworkInfo>())
        return registered;
    if (!m_systemInfo)
        m_systemInfo = std::make_unique<SystemNetworkInfo>();
    return m_systemInfo.get();
}

// ---- opening and the computer's settings ----

void ChangeIpAction::rebuildRows()
{
    // Starting over drops every order, lit mark and target, which changeIpListenStop relies on to
    // undo a run.
    m_changeIpList.clear();
    m_machineTypes.clear();
    for (const GridRow &row : m_controller.multipleMap().rows()) {
        ChangeIpModel model;
        model.ip = row.text(u"ip");
        model.led = QStringLiteral("off");
        // A record without a CPU (an Antminer) is told apart from an empty CPU text: the
        // LED watcher takes any answer of the former as lit.
        model.cpuType = row.optionalText(u"cpu");
        model.mask = row.text(u"mask");
        model.gateway = row.text(u"gateway");
        // Kept beside the rows under the machine's present address, where sendChanges looks the
        // label up.
        m_machineTypes.insert(*model.ip, row.text(u"machineType"));
        m_changeIpList.append(model);
    }
}

void ChangeIpAction::_buildChangeIpDialog()
{
    rebuildRows();
    m_formChecked = false;
    // Cleared before the fetch, or fields typed in during an earlier opening would refuse the
    // computer's settings.
    m_typed.clear();
    // Each opening has its own number: if the sheet is opened as number 3 while an answer for 2 is
    // still due, that answer is dropped.
    _fetchIPSettings(++m_opening);
    openSheet();
}

void ChangeIpAction::openSheet()
{
    if (m_view)
        m_view->openSheet({FleetView::Sheet::ChangeIp, 900, 900, 0.9, 0});
}

void ChangeIpAction::prefill(TextFieldController *field, const QString &text)
{
    if (m_typed.contains(field))
        return;
    // setText can raise textChanged, which would otherwise mark the field as typed in by the
    // operator.
    m_prefilling = true;
    field->setText(text);
    m_prefilling = false;
}

void ChangeIpAction::_fetchIPSettings(quint64 opening)
{
    networkInfo()->readInterface(this, [this, opening](const PcNetworkInfo::Interface &settings) {
        if (opening != m_opening)
            return;
        prefill(m_mask, settings.mask);
        prefill(m_gateway, settings.gateway);
        // Asked only once the interface has answered, under the same number, so an outdated
        // opening starts no DNS read.
        _fetchDNS(opening);
    });
}

void ChangeIpAction::_fetchDNS(quint64 opening)
{
    networkInfo()->readDnsServers(this, [this, opening](const PcNetworkInfo::Dns &dns) {
        if (opening != m_opening)
            return;
        // An error or an empty list leaves both DNS fields as they are.
        if (!dns.error.isEmpty()) {
            logger.i(QStringLiteral(u"从 powershell 检索 DNS 时出错: ") + dns.error);
            return;
        }
        if (dns.servers.isEmpty()) {
            logger.i(QStringLiteral(u"未找到DNS信息。"));
            return;
        }
        const QString first = dns.servers.first();
        // A lone server fills both fields, since the dns command has two places.
        const QString second = dns.servers.size() >= 2 ? dns.servers.at(1) : first;
        logger.i(QStringLiteral("DNS 1: ") + first);
        logger.i(QStringLiteral("DNS 2: ") + second);
        prefill(m_dns1, first);
        prefill(m_dns2, second);
    });
}

void ChangeIpAction::setUseDefaultMachineGateway(bool value)
{
    // The switch decides whether the four network fields are validated, and it travels with the
    // commands of a Save.
    m_manualNetwork = value;
    emit updated({inputsId});
}

// ---- listening ----

void ChangeIpAction::changeIpListenStart()
{
    if (!validateForm())
        return;
    QList<ScanIpModel> machines;
    // Rows that already have an order are left out, so listening can be taken up again: with 3 of
    // 5 rows ordered, only the other 2 are watched.
    for (const ChangeIpModel &row : std::as_const(m_changeIpList)) {
        if (row.order)
            continue;
        ScanIpModel device;
        device.ip = row.ip;
        device.port = 4028;
        device.mask = row.mask;
        device.gateway = row.gateway;
        device.cpuType = row.cpuType;
        machines.append(device);
    }
    // Every row has its order already: nothing to watch, so listening does not start.
    if (machines.isEmpty()) {
        logger.i(QStringLiteral(u"更换IP监听: 所有机器都已排序, 不启动监听"));
        return;
    }
    // Raised before the run starts: an end signalled from inside start() lowers it again, and
    // raising it afterwards would leave the form locked.
    m_isListening = true;
    logger.i(QStringLiteral(u"更换IP监听开始, 将Dialog的表单改为[不可]编辑状态"));
    emit updated({inputsId, buttonsId, gridId});

    const int threads = PlaceService::defaultThreadCount();
    // Worked out for the log line alone: 12 machines at a thread count of 50 give 12.
    const qsizetype k = std::min<qsizetype>(machines.size(), threads);
    logger.i(QStringLiteral(u"准备启动多线程去获取灯光信息 - 需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
    if (!_multiWhilePingAction(FanOut::shards(machines, threads))) {
        m_isListening = false;
        emit updated({inputsId, buttonsId, gridId});
    }
}

bool ChangeIpAction::_multiWhilePingAction(const QList<QList<ScanIpModel>> &shards)
{
    // Ports of an earlier run must go, or the next stop would be sent to those workers too.
    m_ledStopPorts.clear();
    const Result<quint64> started = m_ledRun->start(shards, [](const QList<ScanIpModel> &shard, const QString &name) {
        return new LedWatcher(IsolateKillableData{shard}, name);
    });
    if (!started) {
        logger.i(started.error());
        return false;
    }
    // Also false when start() reported no error but nothing is running, so the caller unlocks the
    // form then as well.
    return m_ledRun->isRunning();
}

void ChangeIpAction::_parseLedStatusResult(const QString &address)
{
    // A range that cannot be parsed gives no targets: the row still gets its order, but Save has
    // no address for it.
    const Result<QList<ScanIpModel>> range = ParseIpUtils::parseIpSegment(m_targetIp->text());
    const QList<ScanIpModel> targets = range ? range.value() : QList<ScanIpModel>();
    logger.i(QStringLiteral(u"找到亮灯的IP: ") + address);
    // Orders count from 1 and targets from index 0, so the highest order so far is also the index
    // of the next target: with two rows ordered it is 2, and the lit row gets order 3 and
    // targets.at(2), the third address.
    qint64 highest = 0;
    for (const ChangeIpModel &row : std::as_const(m_changeIpList))
        highest = std::max(highest, row.order.value_or(0));
    logger.i(QStringLiteral(u"Change IP Parse LED Status - 当前最大Order: ") + QString::number(highest));
    for (ChangeIpModel &row : m_changeIpList) {
        if (row.ip != address)
            continue;
        row.order = highest + 1;
        row.led = QStringLiteral("on");
        // More lit machines than addresses leave the target empty, and sendChanges passes such a
        // row over.
        row.targetIp = highest < targets.size() ? targets.at(highest).ip.value_or(QString()) : QString();
        logger.i(QStringLiteral("Change IP Parse LED Status - Element IP: ") + address);
        logger.i(QStringLiteral("Change IP Parse LED Status - Element Order: ") + QString::number(*row.order));
    }
    // Ordered rows come first, by order. Two rows without one compare as equal, so the stable sort
    // keeps them in their former sequence.
    std::stable_sort(m_changeIpList.begin(), m_changeIpList.end(), [](const ChangeIpModel &a, const ChangeIpModel &b) {
        if (a.order.has_value() != b.order.has_value())
            return a.order.has_value();
        return a.order.value_or(0) < b.order.value_or(0);
    });
    emit updated({gridId});
}

// The end of listening as the run itself reports it. Unlike changeIpListenStop it leaves the rows
// alone, so the orders and targets found so far can still be saved.
void ChangeIpAction::_changeIpListenOver()
{
    m_isListening = false;
    m_ledStopPorts.clear();
    emit updated({buttonsId, inputsId});
    emit listeningEnded();
}

// The ports are used before their list is emptied, and only then is the run stopped. The listening
// flag and the redraw are left to the caller.
void ChangeIpAction::endListening()
{
    for (const MessagePort &port : std::as_const(m_ledStopPorts))
        port.send(LedWatcher::stopText);
    m_ledStopPorts.clear();
    m_ledRun->stop();
}

void ChangeIpAction::changeIpListenStop()
{
    m_isListening = false;
    // Stopping by hand discards the orders and targets found so far. To keep them, save while
    // listening: sendChanges ends the run itself and leaves the rows as they are.
    rebuildRows();
    endListening();
    logger.i(QStringLiteral(u"更换IP监听结束, 将Dialog的表单改为[可]编辑状态"));
    emit updated({inputsId, buttonsId, gridId});
}

// ---- saving ----

void ChangeIpAction::changeIpSave()
{
    if (!validateForm() || !m_view)
        return;
    // The answer may come after this object is gone; the guard is null then and the Save lapses.
    const QPointer<ChangeIpAction> guard(this);
    m_view->confirm(QStringLiteral(u"提示"), QStringLiteral(u"修改后机器会自动进行重启"), QStringLiteral(u"确定"),
                    QStringLiteral(u"取消"), [guard](bool ok) {
                        if (ok && guard)
                            guard->saveConfirmed();
                    });
}

void ChangeIpAction::saveConfirmed()
{
    // A single row has no listening: its target is always the address typed for this Save,
    // never one left from an earlier Save.
    const bool singleRow = m_changeIpList.size() == 1;
    if (singleRow)
        m_changeIpList.first().targetIp.reset();
    // One row with a target is enough, since sendChanges skips the rest. A single row never counts
    // here, its target having just been cleared.
    const bool anyTarget = std::any_of(m_changeIpList.cbegin(), m_changeIpList.cend(), [](const ChangeIpModel &row) {
        return !row.targetIp.value_or(QString()).isEmpty();
    });
    if (anyTarget) {
        sendChanges();
        return;
    }
    // One row takes the typed address itself; a range gives it none, which is said, not
    // passed over in silence.
    const QString typed = m_targetIp->text();
    if (!singleRow || !matches(ParseIpUtils::ipType1(), typed)) {
        alert(QStringLiteral(u"提示"), QStringLiteral(u"无IP数据"));
        return;
    }
    // Set before the question so the grid shows the address being asked about; a refusal takes it
    // back.
    m_changeIpList.first().targetIp = typed;
    emit updated({gridId});
    if (!m_view)
        return;
    const QPointer<ChangeIpAction> guard(this);
    m_view->confirm(QStringLiteral(u"注意"), QStringLiteral(u"仅仅改这一条数据吗?"), QStringLiteral(u"确定"),
                    QStringLiteral(u"取消"), [guard](bool ok) {
                        if (!guard)
                            return;
                        if (ok) {
                            guard->sendChanges();
                            return;
                        }
                        logger.i(QStringLiteral(u"选择取消, 整体结束. "));
                        // Nothing was sent: the row gets no target that a later Save would take.
                        if (!guard->m_changeIpList.isEmpty())
                            guard->m_changeIpList.first().targetIp.reset();
                        emit guard->updated({gridId});
                    });
}

void ChangeIpAction::sendChanges()
{
    QList<ScanIpModel> machines;
    logger.i(QStringLiteral(u"更换IP 保存日志:"));
    for (const ChangeIpModel &row : std::as_const(m_changeIpList)) {
        const QString target = row.targetIp.value_or(QString());
        if (target.isEmpty())
            continue;
        ScanIpModel device;
        device.ip = row.ip;
        device.port = 4028;
        device.targetIp = target;
        // These are the machine's present values from its row; the typed mask and gateway travel
        // in the command list.
        device.mask = row.mask;
        device.gateway = row.gateway;
        device.cpuType = row.cpuType;
        // An Antminer is known by its label: it takes the restart in its own form.
        device.machineType = m_machineTypes.value(row.ip.value_or(QString()));
        machines.append(device);
        logger.i(QStringLiteral(u"要保存的数据 old IP: ") + row.ip.value_or(QString()) + QStringLiteral(" -> target IP: ") + target);
    }
    logger.i(QStringLiteral(u"掩码: ") + m_mask->text());
    logger.i(QStringLiteral(u"网关: ") + m_gateway->text());
    logger.i(QStringLiteral("dns1: ") + m_dns1->text());
    logger.i(QStringLiteral("dns2: ") + m_dns2->text());

    // The watchers poll machines that are about to change address and restart, so they are stopped
    // before the commands go out.
    if (m_isListening) {
        endListening();
        m_isListening = false;
        emit updated({buttonsId});
    }

    IsolateMultiMessageData prototype;
    // The typed values go into the templates even with the manual switch off, when validateForm
    // has not checked them; the switch goes along in the prototype.
    prototype.cmdList = commands(m_dns1->text(), m_dns2->text(), m_mask->text(), m_gateway->text());
    prototype.manualNetwork = m_manualNetwork;
    const int threads = PlaceService::defaultThreadCount();
    const qsizetype k = std::min<qsizetype>(machines.size(), threads);
    logger.i(QStringLiteral(u"更换IP - 需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
    const Result<bool> started = m_actions._multiChangePoolAction(FanOut::shards(machines, threads), prototype);
    if (!started)
        logger.i(started.error());

    // The switch and the range serve one Save only; the mask, gateway and DNS texts stay for the
    // next.
    m_manualNetwork = false;
    m_targetIp->clear();
    // The range emptied by Save is no mistake of the operator's: its message stays hidden.
    m_formChecked = false;
    emit updated({inputsId});
}

void ChangeIpAction::reset()
{
    // The flag is read before it is lowered, or the watchers would run on after their rows are
    // gone.
    if (m_isListening)
        endListening();
    m_isListening = false;
    m_sheetAway = false;
    m_manualNetwork = false;
    m_formChecked = false;
    m_changeIpList.clear();
    m_machineTypes.clear();
    // A settings answer still under way must not fill the fields emptied below.
    ++m_opening;
    for (TextFieldController *field : {m_targetIp, m_mask, m_gateway, m_dns1, m_dns2})
        field->clear();
}

void ChangeIpAction::pageGone()
{
    // Keeps a mark already set, so a second call after listening has ended does not lose the
    // sheet.
    m_sheetAway = m_sheetAway || m_isListening;
    // The computer's settings asked for the sheet on screen fill nothing any more.
    ++m_opening;
}

void ChangeIpAction::pageBack()
{
    // Read and lowered in one step, so one departure brings the sheet back once.
    if (!std::exchange(m_sheetAway, false))
        return;
    // Only the sheet is opened again; going through _buildChangeIpDialog would rebuild the rows
    // and lose the orders found meanwhile.
    openSheet();
}

void ChangeIpAction::alert(const QString &title, const QString &message)
{
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
