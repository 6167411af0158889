/*
 * Carries a pool change from the opened sheet to a started command run. changePool checks the
 * presets, the choice and the machines and asks for confirmation; confirmed then asks for the
 * admin account, and start repeats the checks before passing the sharded machines and the commands
 * to QuickActions. The choice is kept as an id and looked up at each step, so it follows the
 * presets the service holds at that moment. The answers come through callbacks with guarded
 * pointers, because this object may be gone by then.
 */
#include "PoolChangeAction.h"

#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "core/service/UnreadablePasswords.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/QuickActions.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"
#include "miner/worker/IsolateMultiMessageData.h"

#include <QPointer>

#include <algorithm>

const QString PoolChangeAction::updateId = QStringLiteral("change_pool_sheet_page");

PoolChangeAction::PoolChangeAction(PcHomeController &controller, QuickActions &actions)
    : QObject(&controller)
    , m_controller(controller)
    , m_actions(actions)
{
}

QList<PoolModel> PoolChangeAction::poolList() const
{
    const PlaceService *places = PlaceService::to();
    // Without the service the list is empty, which changePool treats like a farm with no presets.
    return places ? places->poolList() : QList<PoolModel>();
}

std::optional<PoolModel> PoolChangeAction::selectedPool() const
{
    // A preset without an id compares as empty text, so without this test it would count as chosen
    // when nothing is.
    if (m_selectPoolId.isEmpty())
        return std::nullopt;
    const QList<PoolModel> pools = poolList();
    const auto found = std::find_if(pools.cbegin(), pools.cend(), [this](const PoolModel &pool) {
        return pool.id.value_or(QString()) == m_selectPoolId;
    });
    if (found == pools.cend())
        return std::nullopt;
    return *found;
}

bool PoolChangeAction::isPasswordUnreadable(const PoolModel &pool) const
{
    const PlaceService *places = PlaceService::to();
    return places && places->isPasswordUnreadable(pool.id.value_or(QString()));
}

void PoolChangeAction::readPasswordsAgain()
{
    PlaceService *places = PlaceService::to();
    if (places && places->readPasswordsAgain())
        emit updated({updateId});
}

bool PoolChangeAction::refusedForPassword(const PoolModel &pool)
{
    // True tells the caller to stop; the operator has then already been told why.
    if (!isPasswordUnreadable(pool))
        return false;
    logger.i(QStringLiteral(u"更改矿池 矿池密码无法读取, 未发送, id: [") + pool.id.value_or(QString()) + u']');
    alert(QStringLiteral(u"错误"), UnreadablePasswords::poolRefusal(pool.name.value_or(QString())));
    return true;
}

void PoolChangeAction::_buildChangePoolDialog()
{
    // The sheet marks the presets whose password cannot be read as of now.
    readPasswordsAgain();
    if (m_view)
        m_view->openSheet({FleetView::Sheet::ChangePool, 400, 560, 0.85, 0});
}

void PoolChangeAction::selectPool(const PoolModel &pool)
{
    m_selectPoolId = pool.id.value_or(QString());
    emit updated({updateId});
}

void PoolChangeAction::setWorkType(int type)
{
    // Any other value is dropped without a signal, so the form stays 1 or 2.
    if (type != 1 && type != 2)
        return;
    m_workType = type;
    emit workTypeChanged(type);
}

void PoolChangeAction::reset()
{
    m_selectPoolId.clear();
}

QStringList PoolChangeAction::commands(const PoolModel &pool, int workType, const AdminAccount &account)
{
    // The placeholder stays in the text because one command list serves all machines. Worker "w"
    // becomes "w.[%work_ip%]" for type 1 and stays "w" for type 2.
    const QString worker = pool.worker.value_or(QString())
        + (workType == 1 ? QStringLiteral(".[%work_ip%]") : QString());
    const QString prefix = QStringLiteral("ascset|0,setpool,") + account.user + QLatin1Char(',') + account.password
        + QLatin1Char(',');
    const QString tail = QLatin1Char(',') + worker + QLatin1Char(',') + pool.password.value_or(QString());
    // With user "u", admin password "p", pool1 "a", worker "w" and pool password "x", the first
    // command of type 2 is "ascset|0,setpool,u,p,0,a,w,x". A pool that is not set still gets its
    // command, with an empty field. The reboot has to stay last, after all three pools are
    // written.
    return {
        prefix + QStringLiteral("0,") + pool.pool1.value_or(QString()) + tail,
        prefix + QStringLiteral("1,") + pool.pool2.value_or(QString()) + tail,
        prefix + QStringLiteral("2,") + pool.pool3.value_or(QString()) + tail,
        CommandWorker::rebootCommand,
    };
}

void PoolChangeAction::changePool()
{
    QStringList ids;
    for (const qint64 id : m_controller.multipleMap().ids())
        ids.append(QString::number(id));
    logger.i(QStringLiteral(u"更改矿池 selectPoolId = ") + m_selectPoolId + QStringLiteral("  multipleMap = [")
             + ids.join(QStringLiteral(", ")) + QLatin1Char(']'));

    // With no preset at all there is nothing to choose, so the operator is taken to where pools
    // are added instead of being shown an error.
    if (poolList().isEmpty()) {
        if (m_view) {
            // Settings page (1), pools category (3).
            m_view->showSettingsCategory(1, 3);
            m_view->closeTopSheet();
        }
        return;
    }
    // A preset deleted after it was chosen counts as none chosen.
    if (!selectedPool()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择矿池"));
        return;
    }
    if (m_controller.multipleMap().isEmpty()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择机器"));
        return;
    }
    // This has to come before the refusal below, so that a password that can be read by now no
    // longer blocks the change.
    readPasswordsAgain();
    if (refusedForPassword(*selectedPool()))
        return;
    if (!m_view)
        return;
    const QPointer<PoolChangeAction> guard(this);
    m_view->confirm(QStringLiteral(u"注意"), QStringLiteral(u"修改矿池后机器会自动进行重启"), QStringLiteral(u"确定"),
                    QStringLiteral(u"取消"), [guard](bool ok) {
                        if (ok && guard)
                            guard->confirmed();
                    });
}

void PoolChangeAction::confirmed()
{
    logger.i(QStringLiteral(u"设置矿池, 点击确定了, 准备执行指令"));
    const QPointer<PoolChangeAction> guard(this);
    // The account goes straight to start and into the run's data; no member here keeps it.
    AdminAccountPrompt::withAccount(
        m_view,
        [guard](const AdminAccount &account) {
            if (guard)
                guard->start(account);
        },
        [guard](const QString &message) {
            if (guard)
                guard->alert(QStringLiteral(u"错误"), message);
        });
}

void PoolChangeAction::start(const AdminAccount &account)
{
    // The operator may have changed the presets or the selection while asked for the account.
    const std::optional<PoolModel> pool = selectedPool();
    if (!pool) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择矿池"));
        return;
    }
    if (refusedForPassword(*pool))
        return;
    // The machines too are those selected now, not those selected when the button was pressed, so
    // the list can have become empty.
    const QList<ScanIpModel> machines = QuickActions::operationDevices(m_controller.multipleMap().rows());
    if (machines.isEmpty()) {
        alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择机器"));
        return;
    }
    const int threads = PlaceService::defaultThreadCount();
    // Used for the log line only: 3 machines with 8 threads print 3. The split itself is left to
    // FanOut.
    const qsizetype k = std::min<qsizetype>(machines.size(), threads);
    logger.i(QStringLiteral(u"需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));

    IsolateMultiMessageData prototype;
    prototype.cmdList = commands(*pool, m_workType, account);
    prototype.adminUser = account.user;
    prototype.adminPassword = account.password;
    const Result<bool> started = m_actions._multiChangePoolAction(FanOut::shards(machines, threads), prototype);
    if (!started) {
        logger.i(started.error());
        return;
    }
    // A start that failed or launched nothing leaves the change sheet open, with the choice still
    // in it.
    if (!m_view || !started.value())
        return;
    // The change sheet has to go before the busy sheet opens, since closing always takes the top
    // one. The run's result later closes the busy sheet the same way.
    m_view->closeTopSheet();
    m_actions._showDelayDialog();
}

void PoolChangeAction::alert(const QString &title, const QString &message)
{
    // With no view attached the text goes to the log, so the reason is not lost.
    if (m_view)
        m_view->alert(title, message);
    else
        logger.i(title + QStringLiteral(": ") + message);
}
