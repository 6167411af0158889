#pragma once

#include "ui/compact/CompactDialogs.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class ScanNetworkConfigController;
class SettingViewModel;

// The compact IP-range page: the current farm's segments, each with its check box (the
// compact scan asks only the enabled ones), its text (a tap shows how many addresses it
// stored) and a delete button; an add button in the app bar.
class ScanNetworkConfigPage : public QWidget
{
    Q_OBJECT

public:
    explicit ScanNetworkConfigPage(QWidget *parent = nullptr);
    ~ScanNetworkConfigPage() override;

    ScanNetworkConfigController *controller() const { return m_controller; }

private:
    // Rows are rebuilt on the next turn of the event loop, never under the row that asked.
    void scheduleRebuild();
    void rebuild();

    QPointer<SettingViewModel> m_model;
    CompactDialogs m_dialogs;
    ScanNetworkConfigController *m_controller = nullptr;
    QLabel *m_farm;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    bool m_rebuildQueued = false;
};
