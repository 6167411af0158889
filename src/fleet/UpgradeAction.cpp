/*
 * Reads a firmware file into packets and sends them to the selected machines through one FanOut
 * that is reused from run to run. A picked or dropped path passes through load and a
 * FirmwareLoader thread to onLoaded, which either stores path, name and packets or clears them and
 * keeps a refusal. doUpgrade asks for confirmation, startUpgrade checks the state again and starts
 * the workers, and their messages write m_upgradeStatus by address. A run that ends while no view
 * is set leaves a flag for showKeptResult to use up.
 */
#include "UpgradeAction.h"

#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "fleet/FirmwareLoader.h"
#include "fleet/FleetView.h"
#include "fleet/GridRow.h"
#include "fleet/PcHomeController.h"
#include "fleet/QuickActions.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/UpgradeWorker.h"

#include <QDateTime>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <exception>

namespace {

using ordered_json = nlohmann::ordered_json;

const QString kError = QStringLiteral(u"错误");
// A double, so the size limit named in a refusal keeps its fraction: 1572864 bytes would read 1.5.
constexpr double kMegabyte = 1024.0 * 1024.0;

// Text of one column of a row; a null value reads as an empty string.
QString cell(const GridRow &row, QStringView key)
{
    const QVariant value = row.value(key);
    return value.isNull() ? QString() : value.toString();
}

// Whether a machine's last status says its image went through; one still upgrading has not.
bool upgraded(const QString &status)
{
    return status != UpgradeAction::upgradingNow && UpgradeWorker::upgraded(status);
}

} // namespace

const QString UpgradeAction::uploadButtonId = QStringLiteral("upgrade_upload_button");
const QString UpgradeAction::sendToInputId = QStringLiteral("upgrade_send_to_input");
const QString UpgradeAction::responseId = QStringLiteral("upgrade_response");
const QString UpgradeAction::upgradingNow = QStringLiteral("Upgrading now...");
// Kept in lower case, because acceptsFileName lowers the extension before looking it up here.
const QStringList UpgradeAction::extensions = {QStringLiteral("tfw"), QStringLiteral("bmu")};

UpgradeAction::UpgradeAction(PcHomeController &controller)
    : QObject(&controller)
    , m_controller(controller)
    , m_fanOut(new FanOut(this))
    , m_sendToController(new TextFieldController(this))
{
    // Turned on for the kind2Received signal connected below, which marks a machine as upgrading
    // before its result arrives.
    m_fanOut->setAcceptsKind2(true);
    // A couple of hundred thread starts would hold the window for a moment.
    m_fanOut->setStartsInBackground(true);
    // The connections are made once, here, because the FanOut lives as long as this object;
    // connecting again for each run would handle every message several times. A failed start goes
    // straight to upgradeEnded and leaves no kept result.
    connect(m_fanOut, &FanOut::startFailed, this, [this](quint64, const QString &error) {
        alert(kError, error);
        emit upgradeEnded();
    });
    connect(m_fanOut, &FanOut::kind2Received, this, [this](quint64, const QVariant &payload) { _upgradeBegin(payload.toString()); });
    connect(m_fanOut, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseUpgradeResult(payload.toStringList()); });
    connect(m_fanOut, &FanOut::finished, this, [this](quint64) {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_fanOut->startedAtMs();
        logger.i(QStringLiteral(u"计算完毕 整体结束, 已经kill所有线程. 耗时: [") + QString::number(elapsed) + QLatin1Char(']'));
        onRunEnded();
    });
}

UpgradeAction::~UpgradeAction()
{
    // Reading a file ends by itself within moments; the thread may not outlive its object.
    if (m_loader)
        m_loader->wait();
}

QStringList UpgradeAction::selectedAddresses() const
{
    return m_controller.multipleMap().addresses();
}

bool UpgradeAction::isUpgrading() const
{
    return m_fanOut->isRunning();
}

bool UpgradeAction::acceptsFileName(const QString &name)
{
    // Only the text after the last dot counts: "fw.v2.BMU" gives "bmu" and passes, "tfw" has no
    // dot and is refused, and "fw." gives an empty extension, which is not in the list.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

void UpgradeAction::_buildUpgradeDialog()
{
    if (m_view)
        m_view->openSheet({FleetView::Sheet::Upgrade, 900, 900, 0.9, 0});
}

void UpgradeAction::uploadFile()
{
    if (!m_view)
        return;
    // The file dialog may answer after this object is gone; the guarded pointer is then null and
    // the answer is dropped.
    const QPointer<UpgradeAction> guard(this);
    m_view->pickFile(QStringLiteral(u"机器升级描述"), extensions, [guard](const QString &path) {
        if (!guard)
            return;
        if (path.isEmpty()) {
            logger.i(QStringLiteral(u"用户取消选择文件"));
            return;
        }
        guard->load(path, QFileInfo(path).fileName());
    });
}

void UpgradeAction::dragUploadFile(const QString &path, const QString &name)
{
    try {
        load(path, name);
    } catch (const std::exception &error) {
        logger.i(QStringLiteral(u"拖拽上传文件出现异常: ") + QString::fromUtf8(error.what()));
    }
}

// A picked file is checked as a dropped one is: platform dialogs may not apply the filter.
void UpgradeAction::load(const QString &path, const QString &name)
{
    if (!acceptsFileName(name)) {
        alert(kError, QStringLiteral(u"升级文件类型有误"));
        return;
    }
    // One file is read at a time, so m_loader has a single owner and an older read cannot finish
    // after a newer one and overwrite it.
    if (isLoading() || path.isEmpty())
        return;
    // Only the old message goes now. The previous file and its packets stay in place until
    // onLoaded replaces or clears them.
    m_refusal.reset();
    if (m_view)
        m_view->showLoading();
    uploadUpgrade(path, name);
}

void UpgradeAction::uploadUpgrade(const QString &path, const QString &name)
{
    auto *loader = new FirmwareLoader(path, this);
    m_loader = loader;
    // Connected before start, so even a very short read is noticed. With this object as context,
    // onLoaded runs in this object's thread and can change the members without a lock.
    connect(loader, &QThread::finished, this, [this, loader, name] { onLoaded(loader, name); });
    loader->start();
}

void UpgradeAction::onLoaded(FirmwareLoader *loader, const QString &name)
{
    // Deletion waits for the event loop, so the result, path and refusal can still be read from
    // the loader below.
    loader->deleteLater();
    // Cleared before updated is emitted, so a sheet that rebuilds on the signal already finds
    // isLoading false.
    m_loader = nullptr;
    const Result<FirmwarePackets> &result = loader->result();
    if (result) {
        m_upgradeFile = loader->path();
        m_upgradeFileName = name;
        m_upgradeCommands = result.value();
        logger.i(QStringLiteral(u"文件读取完毕: \nfile path : ") + LogText::outside(loader->path())
                 + QStringLiteral("\nfile name : ") + LogText::outside(name) + QStringLiteral(",  "));
        if (m_view)
            m_view->showSuccess(0);
    } else {
        logger.i(QStringLiteral(u"解析文件失败: ") + LogText::outside(result.error()));
        clearFile();
        // Set after clearFile, which would wipe it. A loader that failed without naming a refusal
        // counts as Unreadable, so the sheet still has a reason to show.
        m_refusal = loader->refusal().value_or(FirmwareFile::Refusal::Unreadable);
    }
    emit updated({uploadButtonId, sendToInputId});
    // The success mark stays for its two seconds.
    if (m_view)
        m_view->dismissLoading(2000);
}

QString UpgradeAction::upgradeFileRefusal() const
{
    if (!m_refusal)
        return {};
    const Translator &translator = Translator::instance();
    switch (*m_refusal) {
    case FirmwareFile::Refusal::Empty:
        return translator.translate(QStringLiteral(u"固件文件为空"));
    case FirmwareFile::Refusal::NotRegular:
        return translator.translate(QStringLiteral(u"固件文件不是普通文件"));
    case FirmwareFile::Refusal::TooLarge:
        return translator.translate(QStringLiteral(u"固件文件过大"),
                                    {{QStringLiteral("size"), QString::number(double(FirmwarePackets::maxFileSize) / kMegabyte, 'f', 1)}});
    // Leaves the switch for the last return, which also answers for a value that has no case.
    case FirmwareFile::Refusal::Unreadable:
        break;
    }
    return translator.translate(QStringLiteral(u"固件文件无法读取"));
}

void UpgradeAction::clearFile()
{
    m_refusal.reset();
    m_upgradeFile.clear();
    m_upgradeFileName.clear();
    // A run under way was given its own UpgradeCommandList, so emptying the packets here does not
    // stop it.
    m_upgradeCommands = FirmwarePackets();
}

void UpgradeAction::removeUploadFile()
{
    logger.i(QStringLiteral(u"移除上传的文件"));
    clearFile();
    emit updated({uploadButtonId, sendToInputId});
}

void UpgradeAction::reset()
{
    clearFile();
    m_upgradeStatus.clear();
    emit updated({uploadButtonId, sendToInputId, responseId});
}

void UpgradeAction::doUpgrade()
{
    // Without a view nobody can be asked to confirm, so nothing is started.
    if (m_upgradeCommands.isEmpty() || !m_view)
        return;
    if (isUpgrading()) {
        alert(kError, QStringLiteral(u"指令正在执行中"));
        return;
    }
    // The answer may outlive this object, hence the guard.
    const QPointer<UpgradeAction> guard(this);
    m_view->confirm(QStringLiteral(u"确认升级吗"), QStringLiteral(u"成功升级后机器会自动进行重启"), QStringLiteral(u"确定"),
                    QStringLiteral(u"取消"), [guard](bool ok) {
                        if (guard && ok)
                            guard->startUpgrade();
                    });
}

void UpgradeAction::startUpgrade()
{
    // The answer may come after a run started or the file went.
    if (isUpgrading()) {
        alert(kError, QStringLiteral(u"指令正在执行中"));
        return;
    }
    if (m_upgradeCommands.isEmpty())
        return;
    logger.i(QStringLiteral(u"开始升级 命令长度 : ") + QString::number(m_upgradeCommands.size()));
    // The selection is read after the confirmation, so changes made to it while the question was
    // open count.
    const QList<ScanIpModel> devices = selectedDevices();
    const int threads = PlaceService::defaultThreadCount();
    const qsizetype k = std::min<qsizetype>(devices.size(), threads);
    logger.i(QStringLiteral(u"需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
    // The reboot command goes along with the packets, in keeping with the restart announced in the
    // confirmation.
    _multiUpgradeAction(FanOut::shards(devices, threads), UpgradeCommandList(m_upgradeCommands, {CommandWorker::rebootCommand}));
}

QList<ScanIpModel> UpgradeAction::selectedDevices() const
{
    QList<ScanIpModel> devices;
    for (const GridRow &row : m_controller.multipleMap().rows()) {
        ScanIpModel device;
        // An alarm suffix such as "-temp" is cut off, because the worker needs a plain address to
        // connect to.
        device.ip = GridRow::bareAddress(cell(row, u"ip"));
        device.port = 4028;
        device.cpuType = cell(row, u"cpu");
        device.machineType = cell(row, u"machineType");
        devices.append(device);
    }
    return devices;
}

void UpgradeAction::_multiUpgradeAction(const QList<QList<ScanIpModel>> &shards, const UpgradeCommandList &cmdList)
{
    // The factory refers to this local and to cmdList, so start must have finished calling it when
    // this function returns.
    const QString file = m_upgradeFile;
    const Result<quint64> started = m_fanOut->start(shards, [&cmdList, &file](const QList<ScanIpModel> &shard, const QString &name) {
        return new UpgradeWorker(UpgradeMessageData{shard, cmdList, file}, name);
    });
    if (!started)
        logger.i(started.error());
}

void UpgradeAction::_upgradeBegin(const QString &text)
{
    logger.i(QStringLiteral(u"升级开始: ") + LogText::outside(text));
    const Result<ScanIpModel> device = ScanIpModel::fromJson(ordered_json::parse(text.toStdString(), nullptr, false));
    // A notice without a readable address is dropped; the machine's result can still set its
    // status later.
    if (!device || !device.value().ip)
        return;
    // Replaces the status left by an earlier run, so the list shows that this machine is being
    // worked on again.
    m_upgradeStatus.set(*device.value().ip, upgradingNow);
    emit updated({responseId});
}

void UpgradeAction::_parseUpgradeResult(const QStringList &batch)
{
    logger.i(QStringLiteral(u"发送指令, 收到返回值 [") + LogText::outside(batch) + QLatin1Char(']'));
    for (const QString &text : batch) {
        const Result<KeyValueModel<QString>> entry = KeyValueModel<QString>::decode(ordered_json::parse(text.toStdString(), nullptr, false));
        if (!entry) {
            // One entry that cannot be read costs no other machine its status.
            logger.i(QStringLiteral(u"解析返回值失败: ") + LogText::outside(entry.error()));
            continue;
        }
        logger.i(QStringLiteral(u"解析更改后的返回值 ") + LogText::outside(entry.value().toString()));
        // The result takes the place of upgradingNow only if its key is the same text as the
        // address stored by _upgradeBegin.
        m_upgradeStatus.set(entry.value().key, entry.value().value);
    }
    emit updated({responseId});
}

void UpgradeAction::onRunEnded()
{
    // On its page the sheet shows the statuses as they come; a page that was away when the run
    // ended has not seen how it ended.
    if (!m_view)
        m_resultKept = true;
    // Emitted after the flag is set, so a listener can already ask hasKeptResult.
    emit upgradeEnded();
}

void UpgradeAction::showKeptResult()
{
    // While a new run goes on the statuses are in flux, so the kept result waits and its flag
    // stays set.
    if (!m_view || !m_resultKept || isUpgrading())
        return;
    // Lowered before anything is shown, so a repeated call does not show the result twice.
    m_resultKept = false;
    QStringList successList;
    QStringList failList;
    // A machine still marked as upgrading when the run ended counts as failed: one upgraded, one
    // refused and one unfinished status give one success and two failures.
    for (const KeyValueModel<QString> &status : m_upgradeStatus.entries())
        (upgraded(status.value) ? successList : failList).append(status.key);
    _buildUpgradeDialog();
    m_controller.quickActions()->showResultMessage(successList, failList);
}

void UpgradeAction::alert(const QString &title, const QString &message)
{
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
