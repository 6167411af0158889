#pragma once

#include "core/model/PoolModel.h"
#include "core/model/ScanIpModel.h"
#include "core/security/AdminAccount.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class FleetView;
class PcHomeController;
class QuickActions;

// The pool change: the change-pool sheet's state (the chosen preset and the worker-name
// form) and the change itself, which writes the preset's three pools into every selected
// miner and reboots it, over the command workers, ending with the result message.
//
// Owned by its fleet controller; announces the views to rebuild through `updated`.
class PoolChangeAction : public QObject
{
    Q_OBJECT

public:
    static const QString updateId; // "change_pool_sheet_page"

    PoolChangeAction(PcHomeController &controller, QuickActions &actions);

    void setView(FleetView *view) { m_view = view; }

    // Fields read by the sheet.
    const QString &selectPoolId() const { return m_selectPoolId; }
    // 1: the preset's worker + "." + the miner's address; 2: the preset's worker alone.
    int workType() const { return m_workType; }
    // The presets of the farm service, in their stored order.
    QList<PoolModel> poolList() const;
    // The chosen preset; none when none is chosen or it has been deleted since.
    std::optional<PoolModel> selectedPool() const;
    // Whether the preset's stored password could not be read: such a preset is never sent.
    bool isPasswordUnreadable(const PoolModel &pool) const;

    // The action button "7": opens the change-pool sheet.
    void _buildChangePoolDialog();
    void selectPool(const PoolModel &pool);
    void setWorkType(int type);
    // The sheet's Save (or, with no preset, Add Mining Pool) button.
    void changePool();
    // closeDialog: no preset chosen any more; the worker form stays.
    void reset();

    // The three pool commands and the reboot, in sending order.
    static QStringList commands(const PoolModel &pool, int workType, const AdminAccount &account);

signals:
    void updated(const QStringList &ids);
    void workTypeChanged(int type);

private:
    void confirmed();
    // Reads again the stored passwords that could not be read: the right key may be back.
    void readPasswordsAgain();
    // Refuses the preset, telling the operator why, when its password cannot be read.
    bool refusedForPassword(const PoolModel &pool);
    void start(const AdminAccount &account);
    void alert(const QString &title, const QString &message);

    PcHomeController &m_controller;
    QuickActions &m_actions;
    FleetView *m_view = nullptr;
    QString m_selectPoolId;
    int m_workType = 1;
};
