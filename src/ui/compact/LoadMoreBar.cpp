/*
 * Paints a white strip with a ring that spins only while the strip is visible. Showing starts a
 * looping animation, whose values become the angle that paintEvent() draws.
 */
#include "LoadMoreBar.h"

#include "ui/compact/CompactColours.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kTurnMs = 1000;
constexpr int kStroke = 3;
} // namespace

LoadMoreBar::LoadMoreBar(QWidget *parent)
    : QWidget(parent)
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("loadMoreBar"));
    setFixedHeight(barHeight);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(kTurnMs);
    // -1 loops without end, so hideEvent() has to stop the animation, or it would go on asking for
    // repaints.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void LoadMoreBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(CompactColours::hairline());
    p.drawLine(0, 0, width(), 0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(CompactColours::ink(), kStroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(-spinnerSize / 2.0, -spinnerSize / 2.0, spinnerSize, spinnerSize);
    p.translate(QRectF(rect()).center());
    p.rotate(m_angle);
    // Arc angles are in sixteenths of a degree: 270 * 16 is three quarters of a circle, and the
    // gap makes the turning visible.
    p.drawArc(ring, 0, 270 * 16);
}

void LoadMoreBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void LoadMoreBar::hideEvent(QHideEvent *event)
{
    m_spin->stop();
    QWidget::hideEvent(event);
}
