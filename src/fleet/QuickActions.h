#pragma once

#include "core/model/ScanIpModel.h"
#include "core/util/Result.h"
#include "fleet/CommandRun.h"
#include "fleet/FleetView.h"
#include "fleet/GridRow.h"
#include "miner/worker/IsolateMultiMessageData.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

class PcHomeController;

// The fleet page's action buttons and the batch runs behind them: the toolbar dispatch, the
// quick actions (LED on and off, reboot, DHCP, static address, sleep, wake) with their
// confirmations and busy sheet, the command fan-outs that other operations and the schedules
// use, and the result message whose action filters the table to the failed machines.
//
// Owned by its fleet controller; announces the views to rebuild through `updated`.
class QuickActions : public QObject
{
    Q_OBJECT

public:
    explicit QuickActions(PcHomeController &controller);

    // The page asked for alerts, sheets and messages; may be null (then they are logged).
    void setView(FleetView *view) { m_view = view; }

    // An action button was pressed: a quick action runs here, any other key runs the
    // operation registered for it.
    void onSegmentPressed(const QString &key);
    // The operation of a button that opens a sheet or starts an export.
    void setOperation(const QString &key, std::function<void()> operation);

    // The commands sent to every device, over one command worker per shard; true while the
    // workers run, false when there was no shard. The result message follows when
    // showSnackBar is true (the schedules pass false).
    Result<bool> multiCommonAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList,
                                   bool showSnackBar = true);
    // The same for the pool and IP changes, with their own start record (commands, manual
    // flag, administrator account), always ending with the result message.
    Result<bool> _multiChangePoolAction(const QList<QList<ScanIpModel>> &devicesList, const IsolateMultiMessageData &prototype);
    // The same over the mode-switch workers, which judge every reply.
    Result<bool> _multiSwitchModeAction(const QList<QList<ScanIpModel>> &devicesList, const QStringList &cmdList);

    // The busy sheet, shown while a quick action's or a pool change's workers run; the
    // result message closes it.
    void _showDelayDialog();

    // The result message: success and failure counts, and for failures the action that
    // filters the table to them. It closes the sheet on top. Without a page it is logged and
    // kept until the page is back.
    void showSnackMessage(const QStringList &successList, const QStringList &failList);
    // The result messages of the runs that ended while the page was away, one after the
    // other, each once.
    void showKeptResults();
    bool hasKeptResults() const { return !m_keptResults.isEmpty(); }
    // The result message of work that has its own sheet (an upgrade): it closes no sheet.
    void showResultMessage(const QStringList &successList, const QStringList &failList);

    // The command list of a quick-action key; empty for any other key.
    static QStringList commandList(const QString &key);
    // The devices of a quick action, one per selected row in the order of selection.
    static QList<ScanIpModel> quickActionDevices(const QList<GridRow> &rows);
    // The devices of a pool change or mode switch: address, port, CPU and machine type.
    static QList<ScanIpModel> operationDevices(const QList<GridRow> &rows);

    // Whether a run still goes on; of these, the runs that end with the result message.
    bool isRunning() const;
    bool isReporting() const { return m_reportingRuns > 0; }

signals:
    void updated(const QStringList &ids);
    // A run has ended, its results handled (or it could not start).
    void runEnded();

private:
    void _buildCommonCommandDialog(const QString &key);
    void runQuickAction(const QString &key);
    void closeBusySheet();
    Result<bool> startRun(const QList<QList<ScanIpModel>> &shards, IsolateMultiMessageData prototype, bool showSnackBar,
                          const CommandRun::MakeWorker &make = {});
    // The result message of a run's success and failure lists.
    FleetView::SnackBar resultMessage(const QStringList &successList, const QStringList &failList);
    void showFailedList(const QStringList &failList);
    void alert(const QString &title, const QString &message);

    PcHomeController &m_controller;
    FleetView *m_view = nullptr;
    QHash<QString, std::function<void()>> m_operations;
    int m_reportingRuns = 0;
    // Success and failure lists of the results no page has shown yet, oldest first.
    QList<std::pair<QStringList, QStringList>> m_keptResults;
};
