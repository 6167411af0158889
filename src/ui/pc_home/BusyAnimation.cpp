#include "BusyAnimation.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {
constexpr int stepMs = 80;
constexpr double dotRadius = 9;
constexpr double ringRadius = 70;
} // namespace

BusyAnimation::BusyAnimation(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busyAnimation"));
    setFixedSize(side, side);
    m_timer->setInterval(stepMs);
    connect(m_timer, &QTimer::timeout, this, [this]() {
        m_step = (m_step + 1) % dots;
        update();
    });
}

void BusyAnimation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void BusyAnimation::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void BusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Drawn at its designed side, scaled to the widget's size (a small one beside a label).
    painter.scale(width() / double(side), height() / double(side));
    const QPointF centre(side / 2.0, side / 2.0);
    QColor colour = palette().color(QPalette::Highlight);
    for (int i = 0; i < dots; ++i) {
        // The dot at the current step is solid; those behind it fade out.
        const int behind = (m_step - i + dots) % dots;
        colour.setAlphaF(1.0 - 0.8 * behind / (dots - 1));
        painter.setBrush(colour);
        const double angle = 2 * std::numbers::pi * i / dots;
        const QPointF at = centre + QPointF(std::sin(angle), -std::cos(angle)) * ringRadius;
        painter.drawEllipse(at, dotRadius, dotRadius);
    }
}
