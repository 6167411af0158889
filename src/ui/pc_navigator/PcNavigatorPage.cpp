/*
 * Puts the rail beside a stack of pages and acts as the view of a PcNavigatorController, taken
 * from the service registry or registered here if there is none. The rail's signals go straight to
 * the controller. Its updated signal leads to rebuild, which moves only the rail's selection; the
 * visible page changes through showPage. The destructor closes the controller and takes it out of
 * the registry.
 */
#include "PcNavigatorPage.h"

#include "core/service/ServiceRegistry.h"
#include "fleet/PcNavigatorController.h"
#include "ui/dialog/ConfirmDialog.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigationRail.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/sheet/CurrentPageOnly.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QUrl>

PcNavigatorPage::PcNavigatorPage(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_settingsSlot(new QWidget(m_pages))
{
    setObjectName(QStringLiteral("pcNavigatorPage"));
    ServiceRegistry &registry = ServiceRegistry::instance();
    m_controller = registry.find<PcNavigatorController>();
    if (!m_controller)
        m_controller = registry.put(std::make_unique<PcNavigatorController>());
    m_controller->setView(this);

    m_rail = new PcNavigationRail(m_controller->destinations(), this);
    m_pages->setObjectName(QStringLiteral("pcPages"));
    m_pages->addWidget(new PcHomePage(m_pages));
    // The empty slot holds the settings page's place in the stack, so the page indexes are fixed
    // before that page exists. The order of the addWidget calls must match the two index
    // constants.
    auto *slotLayout = new QHBoxLayout(m_settingsSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_settingsSlot);
    CurrentPageOnly::follow(m_pages);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_pages, 1);

    connect(m_rail, &PcNavigationRail::destinationTapped, m_controller.data(),
            &PcNavigatorController::handleScreenChanged);
    connect(m_rail, &PcNavigationRail::shopClicked, m_controller.data(), &PcNavigatorController::jumpToVarnelHomePage);
    connect(m_rail, &PcNavigationRail::helpClicked, m_controller.data(), &PcNavigatorController::jumpToAfterSalePage);
    connect(m_controller.data(), &PcNavigatorController::updated, this, &PcNavigatorPage::rebuild);

    showPage(m_controller->selectedIndex());
    // Called last, when the rail, the pages and the connections are in place to take what it
    // announces.
    m_controller->onReady();
}

PcNavigatorPage::~PcNavigatorPage()
{
    if (!m_controller)
        return;
    m_controller->onClose();
    ServiceRegistry &registry = ServiceRegistry::instance();
    // Only the controller this page used is removed; another one registered in the meantime stays.
    if (registry.find<PcNavigatorController>() == m_controller.data())
        registry.remove<PcNavigatorController>();
}

QWidget *PcNavigatorPage::currentPage() const
{
    // The caller gets the settings page itself and not the slot around it.
    if (m_pages->currentIndex() == settingsPageIndex)
        return m_settingsPage;
    return m_pages->widget(fleetPageIndex);
}

void PcNavigatorPage::showPage(int index)
{
    // The settings page is made at its first showing and kept, so later visits find the same
    // widget.
    if (index == settingsPageIndex && !m_settingsPage) {
        m_settingsPage = new PcSettingPage(m_settingsSlot);
        m_settingsSlot->layout()->addWidget(m_settingsPage);
    }
    // An index outside the stack leaves the current page in view.
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void PcNavigatorPage::rebuild(const QString &id)
{
    if (id != PcNavigatorController::updateId || !m_controller)
        return;
    m_rail->setSelectedIndex(m_controller->selectedIndex());
}

void PcNavigatorPage::confirm(const QString &title, const QString &message, const QString &okLabel,
                              const QString &cancelLabel, std::function<void(bool)> answer)
{
    ConfirmDialog::open(this, title, message, okLabel, cancelLabel, std::move(answer));
}

bool PcNavigatorPage::openExternalUrl(const QUrl &url)
{
    // True means that the desktop took the request, not that the page has loaded.
    return QDesktopServices::openUrl(url);
}
