/*
 * Builds a title with a moving picture centred below it, and ties a controller to the page through
 * the service registry. The constructor finds or registers the controller, lays out the widgets
 * and then calls onReady(); the destructor undoes only a registration made here.
 */
#include "PcReportPage.h"

#include "core/service/ServiceRegistry.h"
#include "fleet/PcReportController.h"
#include "ui/compact/CompactText.h"
#include "ui/pc_home/BusyAnimation.h"

#include <QLabel>
#include <QVBoxLayout>

PcReportPage::PcReportPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pcReportPage"));
    ServiceRegistry &registry = ServiceRegistry::instance();
    m_controller = registry.find<PcReportController>();
    if (!m_controller) {
        // The registry receives the owning pointer; the page keeps just a QPointer, which turns
        // null if the controller is destroyed first.
        m_controller = registry.put(std::make_unique<PcReportController>());
        m_registeredHere = true;
    }

    // A fixed text, not translated.
    QLabel *title = CompactText::plain(20, this);
    title->setObjectName(QStringLiteral("pcReportTitle"));
    title->setText(QStringLiteral("pc_report"));
    title->setContentsMargins(16, 10, 16, 10);
    auto *picture = new BusyAnimation(this);
    picture->setFixedSize(BusyAnimation::side, BusyAnimation::side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(picture, 0, Qt::AlignCenter);
    layout->addStretch(1);
    m_controller->onReady();
}

PcReportPage::~PcReportPage()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    // All three checks matter: a controller found at construction belongs to someone else, and one
    // put in its place since then must stay registered.
    if (m_registeredHere && m_controller && registry.find<PcReportController>() == m_controller.data())
        registry.remove<PcReportController>();
}
