/*
 * Turns the choices of the switch-mode sheet into command texts and hands them, with the selected
 * machines cut into shards, to the quick actions for sending. Saving checks the form for the Power
 * mode, then asks for confirmation, and a confirmed answer leads to start(), which reads the mode,
 * level and restart choice as they stand at that moment. Changes to what the sheet shows are
 * announced by signals, except in reset(), which changes the state silently.
 */
#include "ModeSwitchAction.h"

#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "fleet/FleetView.h"
#include "fleet/PcHomeController.h"
#include "fleet/QuickActions.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

const QString ModeSwitchAction::updateId = QStringLiteral("switch_mode_sheet_page");
const QString ModeSwitchAction::powerMode = QStringLiteral("3");

ModeSwitchAction::ModeSwitchAction(PcHomeController &controller, QuickActions &actions)
    : QObject(&controller)
    , m_controller(controller)
    , m_actions(actions)
    , m_workModes{{QStringLiteral("1"), QStringLiteral(u"正常模式")},
                  {QStringLiteral("2"), QStringLiteral(u"高性能模式")},
                  {powerMode, QStringLiteral(u"Power模式")}}
    , m_powerLevelController(new TextFieldController(this))
{
}

QString ModeSwitchAction::validatePowerLevel(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral(u"该字段为必填项");
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number || !std::isfinite(value))
        return QStringLiteral(u"该字段必须为数字");
    static const QRegularExpression levels(
        QRegularExpression::anchoredPattern(QStringLiteral("0|1|2|3|4|11|12|13|14|15|16")));
    if (!levels.match(text).hasMatch())
        return QStringLiteral(u"该数字必须介于");
    return {};
}

bool ModeSwitchAction::validateForm()
{
    m_powerLevelError = validatePowerLevel(m_powerLevelController->text());
    emit updated({updateId});
    return m_powerLevelError.isEmpty();
}

QStringList ModeSwitchAction::commands(const QString &mode, const QString &powerLevel, int restartType)
{
    QStringList list;
    // Mode "3" with level "12" and restart type 1 gives the workmode command, then
    // "ascset|0,power-level-set,12", then the reboot command. The reboot goes last, after the
    // settings it follows.
    if (mode == u"1")
        list = {QStringLiteral("ascset|0,workmode,0")};
    else if (mode == u"2")
        list = {QStringLiteral("ascset|0,workmode,1")};
    else if (mode == powerMode)
        list = {QStringLiteral("ascset|0,workmode,2"), QStringLiteral("ascset|0,power-level-set,") + powerLevel};
    if (restartType == 1)
        list.append(CommandWorker::rebootCommand);
    return list;
}

void ModeSwitchAction::_buildSwitchModeDialog()
{
    if (m_view)
        m_view->openSheet({FleetView::Sheet::SwitchMode, 400, 560, 0.9, 0});
}

void ModeSwitchAction::changeSwitchMode(const QString &key)
{
    m_selectMode = key;
    m_powerLevelController->clear();
    m_powerLevelError.clear();
    emit updated({updateId});
}

void ModeSwitchAction::setRestartType(int type)
{
    if (type != 1 && type != 2)
        return;
    m_restartType = type;
    emit restartTypeChanged(type);
}

void ModeSwitchAction::reset()
{
    m_selectMode = QStringLiteral("1");
    m_powerLevelController->clear();
    m_powerLevelError.clear();
}

void ModeSwitchAction::saveSwitchMode()
{
    // Only the Power mode sends a level, so the other modes skip the form check.
    if (m_selectMode == powerMode && !validateForm())
        return;
    if (!m_view)
        return;
    // The answer may come after this object is gone; the guarded pointer is null then, and the
    // answer is dropped.
    const QPointer<ModeSwitchAction> guard(this);
    m_view->confirm(QStringLiteral(u"注意"), QStringLiteral(u"确认修改吗"), QStringLiteral(u"确定"), QStringLiteral(u"取消"),
                    [guard](bool ok) {
                        if (ok && guard)
                            guard->start();
                    });
}

void ModeSwitchAction::start()
{
    try {
        const QString level = m_powerLevelController->text();
        logger.i(QStringLiteral(u"切换模式, 点击确定了, 准备执行指令"));
        logger.i(QStringLiteral(u"保存模式切换: selectMode = ") + m_selectMode + QStringLiteral("  powerLevel = ") + level
                 + QLatin1Char(' '));
        const QStringList list = commands(m_selectMode, level, m_restartType);
        logger.i(QStringLiteral(u"准备发送指令 [") + list.join(QStringLiteral(", ")) + QLatin1Char(']'));

        const QList<ScanIpModel> machines = QuickActions::operationDevices(m_controller.multipleMap().rows());
        const int threads = PlaceService::defaultThreadCount();
        // This number is for the log line: 3 machines with 8 threads give 3. The shards themselves
        // are cut by FanOut.
        const qsizetype k = std::min<qsizetype>(machines.size(), threads);
        logger.i(QStringLiteral(u"需要拆分为 ") + QString::number(k) + QStringLiteral(u" 个分片"));
        const Result<bool> started = m_actions._multiSwitchModeAction(FanOut::shards(machines, threads), list);
        if (!started)
            logger.i(started.error());
    } catch (const std::exception &error) {
        logger.i(QString::fromUtf8(error.what()));
    }
}
