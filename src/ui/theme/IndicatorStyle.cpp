/*
 * Replaces Fusion's check box and radio button drawing and leaves other primitives to Fusion.
 * install() keeps a single style object in the application and hands it the current scheme. When a
 * control is drawn, drawPrimitive() sends it to one of two painters, which read that stored scheme
 * and take the filled colours from AppStyle. Both work in a square fitted to the option's
 * rectangle, so marks scale with the indicator size.
 */
#include "IndicatorStyle.h"

#include "ui/theme/AppStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// The indicator's square, centred in the rectangle the caller gave.
QRectF square(const QRect &rect)
{
    // The side is one pixel less than the shorter edge. QRect::center() is in whole pixels, hence
    // the half-pixel shift: a 16 by 16 rectangle at the origin has centre 7 and side 15, giving a
    // box from 0 to 15.
    const qreal side = std::min(rect.width(), rect.height()) - 1;
    return {rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side, side};
}

} // namespace

// QProxyStyle takes ownership of the Fusion style created here.
IndicatorStyle::IndicatorStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void IndicatorStyle::install(const ColorScheme &scheme)
{
    // QApplication owns the style and deletes it when another one replaces it.
    static QPointer<IndicatorStyle> installed;
    // The QPointer turns null once the application has deleted the style, so a later call creates
    // a new one instead of using a dangling pointer. Otherwise only the scheme changes.
    if (!installed) {
        installed = new IndicatorStyle;
        QApplication::setStyle(installed);
    }
    installed->m_scheme = scheme;
}

void IndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        drawCheckBox(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadioButton(option, painter);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void IndicatorStyle::drawCheckBox(const QStyleOption *option, QPainter *painter) const
{
    const bool enabled = option->state & State_Enabled;
    // A partly checked box counts as on here and is filled too; the dash or tick is chosen further
    // down.
    const bool on = option->state & (State_On | State_NoChange);
    QColor mark = enabled ? AppStyle::filled(m_scheme) : m_scheme.outline;
    const QRectF box = square(option->rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(mark);
        painter->drawRoundedRect(box, 2, 2);
        // The stroke grows with the box: 15 wide gives 1.875. Below a width of 12 the minimum of
        // 1.5 applies.
        QPen pen(AppStyle::onFilled(m_scheme), std::max(1.5, box.width() / 8));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        const qreal w = box.width();
        if (option->state & State_NoChange) {
            painter->drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
                              QPointF(box.right() - w * 0.25, box.center().y()));
        } else {
            QPainterPath tick;
            // The points are fractions of the box: with a width of 15 the tick runs through (3.3,
            // 7.8), (6.3, 10.8) and (11.7, 4.5) from the top left. drawPath() also fills the
            // shape, but the brush still has the box's colour, so only the stroke shows.
            tick.moveTo(box.left() + w * 0.22, box.top() + w * 0.52);
            tick.lineTo(box.left() + w * 0.42, box.top() + w * 0.72);
            tick.lineTo(box.left() + w * 0.78, box.top() + w * 0.30);
            painter->drawPath(tick);
        }
    } else {
        painter->setPen(QPen(enabled ? m_scheme.outline : m_scheme.outline.darker(130), 1.5));
        painter->setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, which keeps the whole stroke inside the box.
        painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
    }
    painter->restore();
}

void IndicatorStyle::drawRadioButton(const QStyleOption *option, QPainter *painter) const
{
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const QColor ring = !enabled ? m_scheme.outline : on ? AppStyle::filled(m_scheme) : m_scheme.outline;
    const QRectF box = square(option->rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ring, 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ring);
        // Taking 27 % off each side leaves a dot 46 % as wide as the box: 6.9 for a width of 15.
        const qreal inset = box.width() * 0.27;
        painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}
