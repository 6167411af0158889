/*
 * A round picker for an hour or a minute. positionOf() turns a value into a point and valueAt()
 * turns a point back into a value; painting uses the first, the mouse handlers the second, so both
 * must agree on the angles and rings. Setters only change the state and repaint, while mouse input
 * also emits picked().
 */
#include "ClockDial.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// The rings' distances from the centre, as shares of the radius.
constexpr double innerShare = 0.62;
constexpr double outerShare = 0.86;

// The angle of a point from the top, clockwise, in turns (0 to 1).
double turnsOf(const QPointF &offset)
{
    // Passing x first and -y second puts zero at the top and makes angles grow clockwise with the
    // downward y axis. A point to the right gives 0.25; one to the left gives -0.25, which becomes
    // 0.75 below.
    const double angle = std::atan2(offset.x(), -offset.y()) / (2 * std::numbers::pi);
    return angle < 0 ? angle + 1 : angle;
}

} // namespace

ClockDial::ClockDial(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("clockDial"));
    setMinimumSize(220, 220);
}

void ClockDial::setUnit(Unit unit)
{
    m_unit = unit;
    update();
}

void ClockDial::setValue(int value)
{
    m_value = value;
    update();
}

double ClockDial::radius() const
{
    // Half the shorter side less a 4-pixel margin, so the dial stays round in any shape of widget:
    // 106 at 220 by 220.
    return std::min(width(), height()) / 2.0 - 4;
}

QPointF ClockDial::positionOf(int value) const
{
    const QPointF centre = QRectF(rect()).center();
    double turns = 0;
    double share = outerShare;
    if (m_unit == Unit::Hour) {
        turns = (value % 12) / 12.0;
        // Hours 0 to 11 lie on the outer ring and 12 to 23 on the inner: 15 points right, as 3
        // does, but closer in.
        share = value >= 12 ? innerShare : outerShare;
    } else {
        turns = value / 60.0;
    }
    const double angle = turns * 2 * std::numbers::pi;
    return centre + QPointF(std::sin(angle), -std::cos(angle)) * radius() * share;
}

int ClockDial::valueAt(const QPointF &point) const
{
    const QPointF offset = point - QRectF(rect()).center();
    const double turns = turnsOf(offset);
    if (m_unit == Unit::Minute)
        return int(std::lround(turns * 60)) % 60;
    // Rounding picks the nearest mark, and the remainder wraps the last half step: 11.6 rounds to
    // 12 and becomes 0, just as 59.7 minutes does.
    const int hour = int(std::lround(turns * 12)) % 12;
    const double distance = std::hypot(offset.x(), offset.y());
    // The border lies midway between the rings, at 0.74 of the radius: about 78 pixels when the
    // radius is 106. Points beyond the rim count as the outer ring.
    const bool inner = distance < radius() * (innerShare + outerShare) / 2;
    return inner ? hour + 12 : hour;
}

void ClockDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::AlternateBase));
    painter.drawEllipse(centre, radius(), radius());

    // The hand and its knob are painted before the labels, so the chosen number stays readable on
    // top.
    const QPointF hand = positionOf(m_value);
    painter.setPen(QPen(accent, 2));
    painter.drawLine(centre, hand);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(centre, 3, 3);
    // The knob's radius follows the font, and the same number sizes the label boxes, so the knob
    // sits centred behind its label.
    const double knob = fontMetrics().height() * 0.9;
    painter.drawEllipse(hand, knob, knob);

    QList<int> labels;
    if (m_unit == Unit::Hour) {
        for (int hour = 0; hour < 24; ++hour)
            labels.append(hour);
    } else {
        // Only multiples of five are labelled; at 37 the knob stands between labels and none is
        // highlighted.
        for (int minute = 0; minute < 60; minute += 5)
            labels.append(minute);
    }
    for (const int label : labels) {
        const QPointF at = positionOf(label);
        const QRectF box(at.x() - knob, at.y() - knob, 2 * knob, 2 * knob);
        painter.setPen(label == m_value ? palette().color(QPalette::HighlightedText)
                                        : palette().color(QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("%1").arg(label, 2, 10, QLatin1Char('0')));
    }
}

void ClockDial::mousePressEvent(QMouseEvent *event)
{
    m_value = valueAt(event->position());
    update();
    // false marks a choice still in progress; the release handler sends true for the final one.
    emit picked(m_value, false);
}

void ClockDial::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without the left button held change nothing.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_value = valueAt(event->position());
    update();
    emit picked(m_value, false);
}

void ClockDial::mouseReleaseEvent(QMouseEvent *event)
{
    // Read once more, so the final value is the one under the pointer at release.
    m_value = valueAt(event->position());
    update();
    emit picked(m_value, true);
}
