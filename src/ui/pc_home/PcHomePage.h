#pragma once

#include "fleet/FleetView.h"
#include "ui/pc_home/CustomDataPager.h"

#include <QPointer>
#include <QWidget>

class FleetGrid;
class FleetSelectionBar;
class PcHomeController;
class PcSearchWidget;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The desktop fleet page: the machines of the current farm in a paged, sortable grid, with
// the scan progress, the address search, Rescan, the column chooser, the selection bar
// with the batch actions, the current farm and the pager.
//
// It is the view of the fleet controller: it registers one when none is registered (and
// removes that registration, closing the controller, when it goes), shows the controller's
// fields and rebuilds the sections whose update ids the controller announces.
class PcHomePage : public QWidget, public FleetView
{
    Q_OBJECT

public:
    explicit PcHomePage(QWidget *parent = nullptr);
    ~PcHomePage() override;

    PcHomeController *controller() const { return m_controller; }
    FleetGrid *grid() const { return m_grid; }

    void alert(const QString &title, const QString &message) override;
    void notice(const QString &title, const QString &message) override;
    void confirm(const QString &title, const QString &message, const QString &okLabel, const QString &cancelLabel,
                 std::function<void(bool ok)> answer) override;
    void showSnackBar(const SnackBar &snackBar) override;
    void openSheet(const SheetRequest &request) override;
    void closeTopSheet() override;
    void pickFile(const QString &title, const QStringList &extensions,
                  std::function<void(const QString &path)> picked) override;
    void pickFolder(const QString &title, std::function<void(const QString &path)> picked) override;
    void showLoading() override;
    void showSuccess(int delayMs) override;
    void dismissLoading(int delayMs) override;
    void showContextMenu(const QPointF &position, const QList<MenuItem> &items,
                         std::function<void(const QString &key)> chosen) override;
    void showSettingsCategory(int page, int category) override;
    void showMonitorLogProgress(double percent) override;
    void askAdminAccount(std::function<void(std::optional<AdminAccount>)> answer) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void onUpdated(const QStringList &ids);
    void onScanningChanged();
    void rebuildAll();
    void rebuildTable();
    void rebuildPager();
    CustomDataPager::Fields pagerFields() const;
    void rebuildProgress();
    void rebuildCurrentPlace();
    void rebuildPlaceTooltip();
    void applyTheme();
    void retranslate();

    bool m_registeredHere = false;
    PcHomeController *m_controller;
    QFrame *m_panel;
    QProgressBar *m_progress;
    PcSearchWidget *m_search;
    QPushButton *m_rescan;
    QPushButton *m_customColumns;
    FleetSelectionBar *m_selectionBar;
    QStackedWidget *m_tableStack;
    FleetGrid *m_grid;
    QLabel *m_emptyState;
    QLabel *m_currentPlace;
    CustomDataPager *m_pager;
};
