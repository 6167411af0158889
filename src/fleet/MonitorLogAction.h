#pragma once

#include "core/model/MonitorLogModel.h"
#include "core/model/ScanIpModel.h"
#include "core/util/Result.h"
#include "fleet/GridRow.h"
#include "fleet/MonitorLogFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class CronJob;
class FleetView;
class PcHomeController;
class TextFieldController;

// The monitor log: the selected miners' raw status replies captured a chosen number of
// times at a chosen interval, each capture appended to one file per miner and day. The
// monitor-log sheet's state, the capture schedule and the run's progress live here.
//
// A cron job ticks on the UI thread; each capture asks the miners one after another over
// the single-machine refresh (off the UI thread) and writes the blocks on a writer thread
// of its own. A tick that comes while a capture runs is held and runs once when it ends.
// Every run has a token: a capture of a run that was stopped changes nothing of the next.
//
// Owned by its fleet controller; announces "monitor_log_sheet_page" through `updated`.
class MonitorLogAction : public QObject
{
    Q_OBJECT

public:
    static const QString updateId; // "monitor_log_sheet_page"

    explicit MonitorLogAction(PcHomeController &controller);
    ~MonitorLogAction() override;

    void setView(FleetView *view) { m_view = view; }

    // The sheet's fields.
    const QString &selectedCycle() const { return m_selectedCycle; }
    TextFieldController *frequencyController() const { return m_frequencyController; }
    // The interval field's message (a translation key or a text in the interface language),
    // empty while the field is valid.
    const QString &frequencyError() const { return m_frequencyError; }

    // The run.
    bool isMonitoring() const { return m_isMonitoring; }
    // The number of the next capture; 1 when idle.
    int monitorCounter() const { return m_monitorCounter; }
    double monitorLogProgress() const { return m_monitorLogProgress; }
    // The last run's settings; kept after it ended.
    const std::optional<MonitorLogModel> &monitorLogModel() const { return m_monitorLogModel; }
    // The capture schedule of the last run, closed once it ended; none before the first.
    const CronJob *monitorCron() const { return m_monitorCron.get(); }

    // The interval checks in their order: required, a number, 1 to 3600, a whole number in
    // decimal digits.
    static QString validateFrequency(const QString &text);
    // Checks the interval field and keeps its message for the sheet; true when valid.
    bool validateForm();
    // The captures of a key of the capture-count list; none for an unknown key.
    static std::optional<int> captureCount(const QString &key);
    // The capture schedule of an interval of `seconds`, started at local time `start`.
    static QString cronText(int seconds, const QTime &start);
    // The monitored machines of the selected rows, in the order of selection.
    static QList<ScanIpModel> monitorDevices(const QList<GridRow> &rows);

    // The action button "12": opens the monitor-log sheet.
    void _buildLogMonitorDialog();
    // The capture-count dropdown.
    void changeMonitoringCycle(const QString &key);
    // The sheet's Save button.
    void triggerMonitorLog();
    // Starts a run over the devices with the sheet's count and interval; fails with the
    // message to show when either is not valid (an unknown count key included) or a run is
    // going.
    Result<bool> startMonitorLogCron(const QList<ScanIpModel> &devices);
    // The settings console's stop: no capture starts after it and the counter is back at 1.
    // The console resets and shows its own progress.
    void stopMonitorLog();
    // closeDialog: the count back to the first entry and the interval empty.
    void reset();
    // The settings console's progress of the run going on, for a page that is back.
    void showProgress();

signals:
    void updated(const QStringList &ids);
    // A run has ended: its captures are done, or it was stopped.
    void runEnded();

private:
    // One capture of every machine in turn; `done` runs when the pass has ended.
    struct CapturePass
    {
        QList<ScanIpModel> devices;
        qsizetype next = 0;
        std::function<void()> done;
    };

    void _onTick(quint64 run);
    void _endRun();
    void createMonitorLog(std::function<void()> done);
    void _parseAndGenerateLogFile(const QList<ScanIpModel> &devices, std::function<void()> done);
    void _captureNext(const std::shared_ptr<CapturePass> &pass);
    void _write(const QString &folder, const QString &fileName, const QString &block,
                std::function<void(const Result<MonitorLogFile::Written> &)> written);
    void alert(const QString &title, const QString &message);
    Clock &clock() const;

    PcHomeController &m_controller;
    FleetView *m_view = nullptr;
    QString m_selectedCycle = QStringLiteral("1");
    TextFieldController *m_frequencyController;
    QString m_frequencyError;

    bool m_isMonitoring = false;
    int m_monitorCounter = 1;
    double m_monitorLogProgress = 0;
    std::optional<MonitorLogModel> m_monitorLogModel;
    std::unique_ptr<CronJob> m_monitorCron;
    quint64 m_run = 0;
    // A capture pass is under way, of this run or of one stopped since.
    bool m_capturing = false;
    bool m_tickHeld = false;

    // Declared last, so it is gone (its writes finished) before anything they report to.
    QThreadPool m_writer;
};
