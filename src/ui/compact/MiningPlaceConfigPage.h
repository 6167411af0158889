#pragma once

#include "ui/compact/CompactDialogs.h"

#include <QPointer>
#include <QWidget>

class MiningPlaceConfigController;
class QButtonGroup;
class QVBoxLayout;
class SettingViewModel;

// The compact farm page: the farms of the shared settings document, the current one marked
// by its radio button, an add button in the app bar and a delete button per farm.
class MiningPlaceConfigPage : public QWidget
{
    Q_OBJECT

public:
    explicit MiningPlaceConfigPage(QWidget *parent = nullptr);
    ~MiningPlaceConfigPage() override;

    MiningPlaceConfigController *controller() const { return m_controller; }

private:
    // Rows are rebuilt on the next turn of the event loop, never under the row that asked.
    void scheduleRebuild();
    void rebuild();
    void selectRadios();

    QPointer<SettingViewModel> m_model;
    CompactDialogs m_dialogs;
    MiningPlaceConfigController *m_controller = nullptr;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QButtonGroup *m_radios;
    bool m_rebuildQueued = false;
};
