#pragma once

#include "core/model/KeyValueModel.h"
#include "core/model/ScanIpModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FleetView;
class PcHomeController;
class QuickActions;
class TextFieldController;

// The work-mode switch: the switch-mode sheet's state (mode, power level, restart choice)
// and the switch itself, which sends the mode commands to every selected miner over the
// mode-switch workers and ends with the result message, which closes the sheet.
//
// Owned by its fleet controller; announces the views to rebuild through `updated`.
class ModeSwitchAction : public QObject
{
    Q_OBJECT

public:
    static const QString updateId; // "switch_mode_sheet_page"
    static const QString powerMode; // "3"

    ModeSwitchAction(PcHomeController &controller, QuickActions &actions);

    void setView(FleetView *view) { m_view = view; }

    // Fields read by the sheet.
    const QList<KeyValueModel<QString>> &workModes() const { return m_workModes; }
    const QString &selectMode() const { return m_selectMode; }
    TextFieldController *powerLevelController() const { return m_powerLevelController; }
    // 1: reboot after the change; 2: no reboot.
    int restartType() const { return m_restartType; }
    // The power-level field's message (a translation key), empty while it is valid.
    const QString &powerLevelError() const { return m_powerLevelError; }

    // The power-level checks in their order: required, a number, one of the levels.
    static QString validatePowerLevel(const QString &text);
    // Checks the power-level form and keeps its message; true when valid.
    bool validateForm();
    // The commands of a mode, in sending order.
    static QStringList commands(const QString &mode, const QString &powerLevel, int restartType);

    // The action button "5": opens the switch-mode sheet.
    void _buildSwitchModeDialog();
    // A mode chosen in the dropdown; the typed level is discarded.
    void changeSwitchMode(const QString &key);
    void setRestartType(int type);
    // The sheet's Save button.
    void saveSwitchMode();
    // closeDialog: back to the normal mode with no level; the restart choice stays.
    void reset();

signals:
    void updated(const QStringList &ids);
    void restartTypeChanged(int type);

private:
    void start();

    PcHomeController &m_controller;
    QuickActions &m_actions;
    FleetView *m_view = nullptr;
    QList<KeyValueModel<QString>> m_workModes;
    QString m_selectMode = QStringLiteral("1");
    TextFieldController *m_powerLevelController;
    int m_restartType = 2;
    QString m_powerLevelError;
};
