/*
 * Runs the developer test page's actions: switching languages, filling, counting and clearing the
 * machine records, a probe batch, one machine query and custom field changes. Two FanOut objects
 * do the longer work: the constructor connects their results and their end, and the start methods
 * return while workers may still be busy. Probe texts gather in m_probeTexts until the batch
 * finishes. The home model, settings model and store are looked up at each use and may be absent,
 * and actions that change records or fields reload the home model.
 */
#include "TestPageController.h"

#include "compact/CompactDialogView.h"
#include "compact/HomeViewModel.h"
#include "compact/PingWorker.h"
#include "compact/SampleDataWorker.h"
#include "compact/SettingViewModel.h"
#include "compact/TestPageTargets.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/model/JsonMembers.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"
#include "miner/parse/ParseMachineLogUtils.h"
#include "miner/worker/FanOut.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>

#include <cmath>

namespace {

HomeViewModel *home()
{
    return ServiceRegistry::instance().find<HomeViewModel>();
}

// The DAO belongs to the database service; null means that service is not there, and callers must
// test for it.
MachineLogDao *machineLogDao()
{
    DbService *db = DbService::to();
    return db ? &db->machineDao() : nullptr;
}

} // namespace

TestPageController::TestPageController(CompactDialogView &view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_save(new FanOut(this))
    , m_probe(new FanOut(this))
{
    // The payload is a list of JSON texts, one per record. A text that doesn't decode is left out
    // and the others are still stored, together in one call.
    connect(m_save, &FanOut::resultsReceived, this, [](quint64, const QVariant &payload) {
        QList<MachineLogModel> records;
        for (const QString &text : payload.toStringList()) {
            if (Result<MachineLogModel> record = MachineLogModel::decode(JsonMembers::parse(text)))
                records.append(std::move(record).value());
        }
        MachineLogDao *dao = machineLogDao();
        if (!dao)
            return;
        if (const auto saved = dao->saveBatchMachineLog(records); !saved)
            logger.i(QStringLiteral(u"保存测试数据出现异常 ") + saved.error());
    });
    // The slot takes no argument, and Qt drops the run number that the signal carries.
    connect(m_save, &FanOut::finished, this, &TestPageController::_finishSave);
    connect(m_probe, &FanOut::resultsReceived, this, [this](quint64, const QVariant &payload) {
        logger.i(QStringLiteral(u"主线程收到的结果 [0, ") + payload.toString() + QLatin1Char(']'));
        // Adds to the texts of the running batch; _testIsolate empties the list before it starts
        // the next one.
        m_probeTexts.append(payload.toString());
    });
    connect(m_probe, &FanOut::finished, this, [this](quint64) {
        logger.i(QStringLiteral(u"计算完毕: ") + QString::number(m_probeTexts.size()));
        emit probeFinished(m_probeTexts);
    });
}

// Both FanOut objects are children of this controller, so QObject deletes them along with it.
TestPageController::~TestPageController() = default;

void TestPageController::_switchI18n(const QString &code)
{
    if (ConfigService *config = ConfigService::to())
        config->onLocaleUpdate(code);
}

void TestPageController::_switchSystemI18n()
{
    Translator::instance().setLanguage(QLocale::system().name());
    // The stored value is removed instead of being replaced by the system's language, so the
    // choice made here is not kept as a setting.
    if (const auto removed = HiCache::getInstance().remove(PrefKeys::i18nKey); !removed)
        logger.i(removed.error());
}

void TestPageController::_testSaveData()
{
    // Returns once the single worker is started. The records come back through resultsReceived,
    // and the closing alert comes from _finishSave.
    const Result<quint64> started = m_save->start({new SampleDataWorker(FanOut::workerName(0))});
    if (!started)
        logger.i(QStringLiteral(u"保存测试数据出现异常 ") + started.error());
}

void TestPageController::_finishSave()
{
    // The home list is read again before the alert and the signal, so whoever reacts to
    // saveFinished finds it reloaded.
    if (HomeViewModel *model = home())
        model->doInit();
    m_view.alert(QStringLiteral(u"保存完毕"), QString());
    logger.i(QStringLiteral(u"保存结束, 已经Kill当前isolate"));
    emit saveFinished();
}

void TestPageController::_testCleanData()
{
    QPointer<TestPageController> self(this);
    m_view.confirmDelete(QStringLiteral(u"清空测试数据"), [self](bool ok) {
        if (!self || !ok)
            return;
        // Looked up when the answer comes and not when the question is asked, since the dialog may
        // stay open for a while.
        MachineLogDao *dao = machineLogDao();
        if (!dao)
            return;
        if (const auto cleaned = dao->cleanMachineLog(); !cleaned) {
            self->m_view.alert(QStringLiteral(u"错误"), cleaned.error());
            return;
        }
        // Reached after a successful clean alone; a failure returns above and leaves the home list
        // as it was.
        if (HomeViewModel *model = home())
            model->doInit();
        self->m_view.alert(QStringLiteral(u"清空完毕"), QString());
    });
}

void TestPageController::_selectCount()
{
    MachineLogDao *dao = machineLogDao();
    const Result<qint64> count = dao ? dao->selectCount() : Result<qint64>::fail(QStringLiteral("no store"));
    if (!count) {
        m_view.alert(QStringLiteral(u"错误"), count.error());
        return;
    }
    m_view.alert(QStringLiteral(u"查询数据总数"), QLatin1Char('[') + QString::number(count.value()) + QLatin1Char(']'));
}

void TestPageController::_deleteSettingPageCache()
{
    QPointer<TestPageController> self(this);
    m_view.confirmDelete(QStringLiteral(u"删除设置页相关配置"), [self](bool ok) {
        if (!self || !ok)
            return;
        // The running program keeps its document; the next save stores it whole again.
        if (const auto removed = HiCache::getInstance().remove(PrefKeys::settingKey); !removed) {
            self->m_view.alert(QStringLiteral(u"错误"), removed.error());
            return;
        }
        self->m_view.alert(QStringLiteral(u"删除完毕"), QString());
    });
}

QList<PingDataModel> TestPageController::probeTargets()
{
    const QString prefix = TestPageTargets::probePrefix();
    QList<PingDataModel> targets;
    targets.reserve(probeCount);
    for (int number = 0; number < probeCount; ++number)
        targets.append(PingDataModel{prefix + QLatin1Char('.') + QString::number(number), probePort, QStringLiteral("ping")});
    return targets;
}

void TestPageController::_testIsolate()
{
    const QList<PingDataModel> targets = probeTargets();
    // The size of one shard, rounded up so that there are never more than probeWorkers shards.
    // 1000 targets over 20 workers give 50 each. 1001 would give 50.05 and so 51, which makes 19
    // full shards and one of 32; integer division would give 50 and a 21st shard.
    const int pieces = static_cast<int>(std::ceil(double(targets.size()) / double(probeWorkers)));
    QList<QList<PingDataModel>> shards;
    // mid stops at the end of the list, so a last shard may be shorter. With no targets the step
    // would be 0, but the loop is then not entered.
    for (qsizetype start = 0; start < targets.size(); start += pieces)
        shards.append(targets.mid(start, pieces));
    logger.i(QStringLiteral(u"主线数据已经生成完毕"));
    // Must come before the start, so that texts of an earlier batch don't appear in this one's
    // result.
    m_probeTexts.clear();
    const Result<quint64> started = m_probe->start(shards, [](const QList<PingDataModel> &shard, const QString &name) {
        return new PingWorker(shard, name);
    });
    if (!started) {
        logger.i(QStringLiteral(u"批量发送ping出现异常 ") + started.error());
        return;
    }
    // Marks the end of starting, not of probing; the results arrive later in the handlers set up
    // by the constructor.
    logger.i(QStringLiteral(u"主线程已经执行完毕"));
}

void TestPageController::_testScanMachine()
{
    const QString address = TestPageTargets::machineAddress();
    // Shared with the callback, which runs after this method has returned and a local timer would
    // be gone.
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QPointer<TestPageController> self(this);
    TcpUtils::sendTcpRequestAsync(
        this, address, 4028, QStringLiteral("estats"), Timeouts::current().tcpReplyMs, Timeouts::current().tcpConnectMs,
        [self, address, elapsed](const TcpUtils::Reply &reply) {
            logger.i(QStringLiteral(u"机器响应: 耗时: [") + QString::number(elapsed->elapsed())
                     + QStringLiteral(u"] response = ") + (reply ? LogText::outside(*reply) : QString())
                     + QLatin1Char(' '));
            if (reply) {
                // A reply that can't be parsed is not logged as a model, yet machineQueried still
                // reports true, because it tells whether a reply came and not whether it was
                // understood.
                if (Result<MachineLogModel> record = ParseMachineLogUtils::parse(*reply)) {
                    MachineLogModel model = std::move(record).value();
                    // The record gets the address that was asked, set after parsing so that it
                    // replaces whatever the parser left there.
                    model.ip = address;
                    logger.i(QStringLiteral(u"机器响应: model = ") + LogText::outside(model.toString()));
                }
            }
            // The logging above uses captured values alone and works without the controller; the
            // signal needs it to be alive.
            if (self)
                emit self->machineQueried(reply.has_value());
        });
}

void TestPageController::_addCustomField(const QString &name)
{
    if (SettingViewModel *settings = ServiceRegistry::instance().find<SettingViewModel>())
        settings->addCustomField(name);
    _afterFieldChange(QStringLiteral(u"添加完毕"));
}

void TestPageController::_removeCustomField(const QString &name)
{
    if (SettingViewModel *settings = ServiceRegistry::instance().find<SettingViewModel>())
        settings->removeCustomField(name);
    _afterFieldChange(QStringLiteral(u"删除完毕"));
}

void TestPageController::_afterFieldChange(const QString &doneTitle)
{
    // doInit emits an update without ids, so the settings pages read everything again. The home
    // model follows, and the alert comes last, over reloaded pages.
    if (SettingViewModel *settings = ServiceRegistry::instance().find<SettingViewModel>())
        settings->doInit();
    if (HomeViewModel *model = home())
        model->doInit();
    m_view.alert(doneTitle, QString());
}
