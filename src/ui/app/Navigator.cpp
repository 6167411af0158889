/*
 * Keeps the pages as a vector of named routes whose last entry is the one on top. push() disables
 * what it covers, slides the new page in and leaves the hiding to the end of the animation; pop()
 * undoes both for the page beneath. Pages are held by guarded pointers, so one deleted elsewhere
 * reads as null and is skipped.
 */
#include "Navigator.h"

#include <QPropertyAnimation>

namespace {
QPointer<Navigator> programNavigator;
} // namespace

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    // The first navigator made becomes the program's; once it is destroyed the pointer is null and
    // the next one made takes its place.
    if (!programNavigator)
        programNavigator = this;
}

Navigator *Navigator::instance()
{
    return programNavigator;
}

void Navigator::setInitialRoute(const QString &name, QWidget *page)
{
    for (Route &route : m_routes)
        delete route.page;
    m_routes.clear();
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    m_routes.push_back({name, page});
}

void Navigator::push(QWidget *page)
{
    const QString name = QLatin1Char('/') + QString::fromLatin1(page->metaObject()->className());
    // Only the top is compared: with A below B, another A is accepted, but a second B is not.
    if (name == topRouteName()) {
        delete page;
        return;
    }
    // What it covers takes no input from now on: hidden only once the slide is over, it
    // would still take a keyboard's or assistive technology's action meanwhile.
    for (const Route &route : m_routes) {
        if (route.page)
            route.page->setEnabled(false);
    }
    page->setParent(this);
    page->setAutoFillBackground(true);
    // Starts one full width to the right: in a navigator 800 wide, the page travels from x = 800
    // to 0.
    page->setGeometry(rect().translated(width(), 0));
    page->show();
    page->raise();
    m_routes.push_back({name, page});

    auto *slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(transitionMs);
    slide->setStartValue(QPoint(width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QPropertyAnimation::finished, this, &Navigator::hideCovered);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::hideCovered()
{
    // Stops before the last route as the stack stands now, so a page uncovered by a pop() during
    // the slide stays visible.
    for (std::size_t i = 0; i + 1 < m_routes.size(); ++i) {
        if (m_routes[i].page)
            m_routes[i].page->hide();
    }
}

void Navigator::pop()
{
    if (m_routes.size() <= 1)
        return;
    QPointer<QWidget> page = m_routes.back().page;
    m_routes.pop_back();
    if (QWidget *uncovered = m_routes.back().page) {
        uncovered->setEnabled(true);
        uncovered->show();
    }
    // Deferred, because pop() may be called from a handler of the page that is leaving.
    if (page)
        page->deleteLater();
}

QString Navigator::topRouteName() const
{
    return m_routes.empty() ? QString() : m_routes.back().name;
}

QWidget *Navigator::topPage() const
{
    return m_routes.empty() ? nullptr : m_routes.back().page.data();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Route &route : m_routes) {
        if (route.page)
            route.page->setGeometry(rect());
    }
}
