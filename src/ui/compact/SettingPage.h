#pragma once

#include "compact/CompactScan.h"
#include "ui/compact/CompactDialogs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SettingViewModel;
class TapRow;

// The compact settings page: the usage mode, the current farm (its row opens the farm page),
// the current farm's IP segments (their row opens the IP-range page) and the button of the
// compact scan, with a progress bar while it runs. The scan belongs to the view model, so
// the page may leave the screen while it runs.
class SettingPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingPage(QWidget *parent = nullptr);

private:
    void refresh();
    void scan();
    void showScanOutcome(CompactScan::Outcome outcome);
    // The notice of the replies the last scan could not read, once.
    void showScanNotice();

    QPointer<SettingViewModel> m_model;
    CompactDialogs m_dialogs;
    QProgressBar *m_progress;
    QList<QRadioButton *> m_usageRadios;
    TapRow *m_placeRow;
    QLabel *m_placeLabel;
    QWidget *m_placeDivider;
    TapRow *m_segmentRow;
    QLabel *m_segmentLabel;
    QWidget *m_segmentDivider;
    QPushButton *m_scanButton;
};
