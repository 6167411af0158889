#pragma once

#include "core/model/ColumnPropertiesModel.h"
#include "core/model/CustomColumnsModel.h"
#include "core/model/MachineLogModel.h"
#include "core/model/ScanIpModel.h"
#include "fleet/GridColumns.h"
#include "fleet/GridRow.h"
#include "fleet/RowSelection.h"
#include "miner/parse/UnreadableReplies.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QStringList>

#include <optional>

class ChangeIpAction;
class DataGridController;
class DbService;
class ExportAction;
class FanOut;
class FleetView;
class MachineDetailAction;
class ModeSwitchAction;
class MonitorLogAction;
class PcTableDataSource;
struct ScanWindow;
class PlaceService;
class PoolChangeAction;
class QDateTime;
class QTimer;
class QuickActions;
class RowMenuAction;
class ScanSaver;
class SendCommandAction;
class TextFieldController;
class UpgradeAction;
class WebLoginAction;

// The state behind the desktop fleet page: the page of machine rows, the columns, the
// selection across pages, paging and search, the auto-scan timer and the scans with their
// progress. Widget-free: it announces changes as update ids through `updated` and asks its
// page (a FleetView) for alerts and sheets.
//
// Life cycle: the constructor sets the fields only; onInit() is the start-up work, onReady()
// runs after the first frame, onClose() at removal. Removal stops the scan timer only: a
// running scan or batch operation goes on to its end and keeps its results (see
// RetiredController), and a page that comes back meanwhile takes this controller back
// (onReturn()).
class PcHomeController : public QObject
{
    Q_OBJECT

public:
    explicit PcHomeController(QObject *parent = nullptr);
    ~PcHomeController() override;

    // The page that shows this controller; may be null (then alerts are only logged).
    void setView(FleetView *view);

    void onInit();
    void onReady();
    void onClose();
    // A page shows this controller again after its removal, while its work still ran or its
    // results waited: the scan timer runs again, the page is rebuilt and shown the result
    // messages that came meanwhile and the running operation's sheet.
    void onReturn();

    // Whether a scan, a batch operation, LED listening or a monitor log of this controller
    // still runs.
    bool hasRunningWork() const;
    // Whether a page should show this controller again: its work still runs, or a result
    // message, the notice of a scan's unreadable replies or the sheet of a listening run
    // waits for the page.
    bool awaitsItsPage() const;

    static void createDirectoryIfNotExists(const QString &path);
    // The local time as the auto-scan tick logs it: "yyyy-MM-dd hh:mm:ss" with 12-hour hours.
    static QString scanTickTime(const QDateTime &time);

    // Fields read by the views.
    PcTableDataSource *dataSource() const { return m_dataSource; }
    TextFieldController *searchController() const { return m_searchController; }
    DataGridController *dataGridController() const { return m_dataGridController; }
    const RowSelection &multipleMap() const { return m_multipleMap; }
    qint64 totalCount() const { return m_totalCount; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int pageIndex() const { return m_pageIndex; }
    // The search the rows shown were loaded with (empty when they are the whole farm's).
    const QString &shownSearch() const { return m_shownSearch; }
    const QString &tempUnit() const { return m_tempUnit; }
    const CustomColumnsModel &customColumns() const { return m_customColumns; }
    bool isScanning() const { return m_isScanning; }
    // The monitor log's run state; the settings console shows its progress and can stop it.
    bool isMonitoring() const;
    int monitorCounter() const;
    int scanTotal() const { return m_scanTotal; }
    int scanDone() const { return m_scanDone; }
    const QStringList &columnOrder() const { return m_columnOrder; }
    const QHash<QString, ColumnPropertiesModel> &columnProperties() const { return m_columnProperties; }

    // Scans.
    void startScanTimer();
    void stopScanTimer();
    bool hasScanTimer() const { return m_scanTimer != nullptr; }
    void reScan();

    // Columns, paging, selection and search.
    QList<GridColumns::Column> gridColumns() const;
    QString getColumnName(const QString &key) const;
    bool getColumnVisibility(const QString &key) const;
    void reorderGridColumns(int from, std::optional<int> to);
    void onChangeCustomColumns(const CustomColumnsModel &model);
    void handleTableListCheckBox(const QList<GridRow> &added, const QList<GridRow> &removed);
    void reSelect();
    double calculatePageCount() const;
    void onPageNavigationEnd(int index);
    void changeRowsPerPage(std::optional<int> rows);
    void onSubmitted(const QString &text);
    void refreshDataSource();
    // Every reload of the grid goes through here: page `page` (from 1) of `rowsPerPage` rows,
    // with an optional address search, becomes the page shown and the one later reloads
    // return to, and the selected rows on it are ticked again. PageLog::Count also logs the
    // number of rows loaded. False when the page could not be read: the rows stay, the
    // failure is logged and the operator told.
    enum class PageLog {
        Quiet,
        Count,
    };
    bool reloadPage(int page, const QString &search = {}, PageLog log = PageLog::Quiet);
    // Tells the operator when the grid could not load its rows: once, until a load works again.
    void reportPageLoad(const Result<void> &loaded);

    // Action buttons and batch commands.
    void onSegmentPressed(const QString &key);
    QuickActions *quickActions() const { return m_quickActions; }
    SendCommandAction *sendCommandAction() const { return m_sendCommand; }
    ExportAction *exportAction() const { return m_export; }
    // The single-machine refresh of the detail sheet and the log export.
    MachineDetailAction *machineDetailAction() const { return m_machineDetail; }
    RowMenuAction *rowMenuAction() const { return m_rowMenu; }
    // The grid's right click on a row: the menu at that screen position.
    void showContextMenu(const QPointF &position, qint64 id, const QString &ip, const std::optional<QString> &cpu);
    // The grid's double click on a row, and the menu's browser entry: the miner's web page.
    void openMinerByGoogle(const QString &ip, const std::optional<QString> &cpu);
    WebLoginAction *webLoginAction() const { return m_webLogin; }
    UpgradeAction *upgradeAction() const { return m_upgrade; }
    PoolChangeAction *poolChangeAction() const { return m_poolChange; }
    ModeSwitchAction *modeSwitchAction() const { return m_modeSwitch; }
    MonitorLogAction *monitorLogAction() const { return m_monitorLog; }
    ChangeIpAction *changeIpAction() const { return m_changeIp; }
    // The close button of every operation sheet: closes the sheet on top and resets the
    // sheets' state.
    void closeDialog();

signals:
    // The update ids whose views must rebuild ("pc_home", "data_table", ...).
    void updated(const QStringList &ids);
    void isScanningChanged(bool scanning);
    // A scan, a batch operation, LED listening or a monitor log has ended; others may still
    // run.
    void workEnded();

private:
    void _initData();
    void _onScanTick();
    bool _multiPingAction(const QList<QList<ScanIpModel>> &shards);
    // One window of results: counted, and its records saved.
    void _parseAndSave(const ScanWindow &window);
    // The last worker is done: the count is asked behind the batches' saves.
    void _onScanDone();
    // The start of a scan, in two steps on the database thread: the addresses, then the
    // farm's records cleared; the workers start once both are done.
    void onScanAddressesRead(quint64 run, const QList<ScanIpModel> &stored, const QString &error);
    void onScanFarmCleaned(quint64 run, const QString &error);
    void onBatchSaved(quint64 run, const QString &error);
    void onScanCounted(quint64 run, qint64 count, const QString &error);
    // Page 1 is reloaded after saved batches at most every kPageRefreshGapMs, and at once
    // when the scan ends. The database thread reads it behind the saves asked for before,
    // and the scan ends only once the last page asked for has been shown.
    void schedulePageRefresh();
    void refreshScanPage();
    void onScanPageRead(quint64 run, const QList<MachineLogModel> &records, const QString &error);
    // The count and the end line, once the count and the last page have come; then the
    // notice of the replies that could not be read, if any.
    void finishScan();
    // The scan's notice, once, when a page shows this controller; it waits otherwise.
    void showScanNotice();
    // Back to idle: the flag cleared and the progress reset.
    void _endScan();
    void setScanning(bool scanning);
    void alert(const QString &title, const QString &message);
    bool storePreference(const Result<void> &written);
    void readTempUnit();
    void cancelScanTimer();
    qint64 countRecords() const;
    QString currentPlaceId() const;

    PlaceService *placeService() const;
    DbService *dbService() const;

    PcTableDataSource *m_dataSource;
    TextFieldController *m_searchController;
    DataGridController *m_dataGridController;
    RowSelection m_multipleMap;
    qint64 m_totalCount = 0;
    int m_rowsPerPage = 500;
    int m_pageIndex = 1;
    QString m_shownSearch;
    QString m_tempUnit = QStringLiteral(" °C ");
    CustomColumnsModel m_customColumns;
    bool m_isScanning = false;
    bool m_loadFailureShown = false;
    int m_scanTotal = 0;
    int m_scanDone = 0;
    QTimer *m_scanTimer = nullptr;
    QStringList m_columnOrder;
    QHash<QString, ColumnPropertiesModel> m_columnProperties;

    FanOut *m_scanFanOut;
    // Saves and the final count of a scan, off the UI thread; answers of an older scan
    // (another m_scanRun) change nothing.
    ScanSaver *m_scanSaver;
    quint64 m_scanRun = 0;
    // The farm being scanned and, until its records are cleared, the addresses to scan.
    QString m_scanPlaceId;
    QList<ScanIpModel> m_scanAddresses;
    // The miners of the scan that answered with replies no record could be made of, and
    // the notice of the last scan that waits for a page.
    UnreadableReplies m_unreadable;
    QString m_scanNotice;
    QTimer *m_pageRefreshTimer;
    int m_pageReadsPending = 0;
    bool m_finishAfterPage = false;
    // The run's saves asked for and answered, and how many of them the last page asked for
    // comes behind: a save answered within that many is already on its way to the page.
    int m_savesAsked = 0;
    int m_savesAnswered = 0;
    int m_pageCoversSaves = 0;
    FleetView *m_view = nullptr;
    QuickActions *m_quickActions;
    SendCommandAction *m_sendCommand;
    ExportAction *m_export;
    MachineDetailAction *m_machineDetail;
    WebLoginAction *m_webLogin;
    RowMenuAction *m_rowMenu;
    UpgradeAction *m_upgrade;
    PoolChangeAction *m_poolChange;
    ModeSwitchAction *m_modeSwitch;
    MonitorLogAction *m_monitorLog;
    ChangeIpAction *m_changeIp;
};
