#pragma once

#include "fleet/PcNavigatorController.h"
#include "fleet/PcNavigatorView.h"

#include <QPointer>
#include <QWidget>

class PcNavigationRail;
class QStackedWidget;

// The desktop shell: the navigation rail and, beside it, the fleet page or the settings
// page. Both pages are kept while the shell lives; the settings page is built the first
// time it is shown.
//
// The shell registers a PcNavigatorController by type when none is registered (else uses
// the registered one) and removes the registration when it goes.
class PcNavigatorPage : public QWidget, public PcNavigatorView
{
    Q_OBJECT

public:
    static constexpr int fleetPageIndex = 0;
    static constexpr int settingsPageIndex = 1;

    explicit PcNavigatorPage(QWidget *parent = nullptr);
    ~PcNavigatorPage() override;

    PcNavigatorController *controller() const { return m_controller; }
    // The page shown now (0 fleet, 1 settings).
    QWidget *currentPage() const;

    // PcNavigatorView
    void showPage(int index) override;
    void confirm(const QString &title, const QString &message, const QString &okLabel, const QString &cancelLabel,
                 std::function<void(bool)> answer) override;
    bool openExternalUrl(const QUrl &url) override;

private:
    void rebuild(const QString &id);

    QPointer<PcNavigatorController> m_controller;
    PcNavigationRail *m_rail;
    QStackedWidget *m_pages;
    QWidget *m_settingsSlot;
    QWidget *m_settingsPage = nullptr;
};
