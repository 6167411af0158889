/*
 * Picks the body from the width of each resize event, so nothing is built before the first one:
 * 600 gives the compact body, 601 the desktop one.
 */
#include "ResponsiveLayout.h"

#include <QResizeEvent>

ResponsiveLayout::ResponsiveLayout(Builder mobileBody, Builder desktopBody, QWidget *parent)
    : QWidget(parent)
    , m_mobileBody(std::move(mobileBody))
    , m_desktopBody(std::move(desktopBody))
{
    setObjectName(QStringLiteral("responsiveLayout"));
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = showsDesktop(event->size().width());
    // The null check covers a first narrow resize, where both flags are already false and would
    // otherwise build nothing.
    if (!m_body || desktop != m_desktop)
        build(desktop);
    if (m_body)
        m_body->setGeometry(rect());
}

void ResponsiveLayout::build(bool desktop)
{
    // Gone at once, so the leaving layout's controllers are removed before the new ones.
    delete m_body.data();
    m_desktop = desktop;
    m_body = desktop ? m_desktopBody() : m_mobileBody();
    if (!m_body)
        return;
    m_body->setParent(this);
    m_body->setGeometry(rect());
    m_body->show();
}
