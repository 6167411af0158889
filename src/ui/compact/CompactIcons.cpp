/*
 * Draws named symbols as strokes in a square box, with all positions given as fractions so that
 * one drawing serves every size. The paint method sets up the pen, picks the drawing function by
 * name and puts the painter's state back; the icon method wraps it to make a QIcon. Two names go
 * to RailIcons instead.
 */
#include "CompactIcons.h"

#include "ui/pc_navigator/RailIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A point of the box in fractions of its size.
QPointF at(const QRectF &b, double x, double y)
{
    // For a box at (10, 20) of 24 by 24, the fractions (0.5, 0.25) give the point (22, 26).
    return {b.left() + b.width() * x, b.top() + b.height() * y};
}

void line(QPainter &p, const QRectF &b, double x1, double y1, double x2, double y2)
{
    p.drawLine(at(b, x1, y1), at(b, x2, y2));
}

void drawList(QPainter &p, const QRectF &b)
{
    for (double y : {0.28, 0.5, 0.72}) {
        line(p, b, 0.16, y, 0.22, y);
        line(p, b, 0.34, y, 0.84, y);
    }
}

void drawGrid(QPainter &p, const QRectF &b)
{
    // Squares of 0.28 starting at 0.16 and 0.56 end at 0.44 and 0.84, which leaves a gap of 0.12
    // and equal margins of 0.16.
    const double s = b.width() * 0.28;
    for (double x : {0.16, 0.56}) {
        for (double y : {0.16, 0.56})
            p.drawRoundedRect(QRectF(at(b, x, y), QSizeF(s, s)), 1.5, 1.5);
    }
}

void drawClose(QPainter &p, const QRectF &b)
{
    line(p, b, 0.24, 0.24, 0.76, 0.76);
    line(p, b, 0.76, 0.24, 0.24, 0.76);
}

void drawLibraryAddCheck(QPainter &p, const QRectF &b)
{
    p.drawRoundedRect(QRectF(at(b, 0.3, 0.14), at(b, 0.86, 0.7)), 2, 2);
    // The rear sheet is an open path of its left and bottom edges, as the front sheet hides the
    // rest.
    QPainterPath back;
    back.moveTo(at(b, 0.14, 0.3));
    back.lineTo(at(b, 0.14, 0.86));
    back.lineTo(at(b, 0.7, 0.86));
    p.drawPath(back);
    QPainterPath tick;
    tick.moveTo(at(b, 0.42, 0.42));
    tick.lineTo(at(b, 0.54, 0.54));
    tick.lineTo(at(b, 0.74, 0.32));
    p.drawPath(tick);
}

void drawSearch(QPainter &p, const QRectF &b)
{
    p.drawEllipse(QRectF(at(b, 0.16, 0.16), at(b, 0.62, 0.62)));
    // The handle starts just outside the circle, whose rim crosses the diagonal at about 0.55.
    line(p, b, 0.58, 0.58, 0.84, 0.84);
}

void drawFilter(QPainter &p, const QRectF &b)
{
    QPainterPath funnel;
    funnel.moveTo(at(b, 0.14, 0.2));
    funnel.lineTo(at(b, 0.86, 0.2));
    funnel.lineTo(at(b, 0.58, 0.52));
    funnel.lineTo(at(b, 0.58, 0.82));
    funnel.lineTo(at(b, 0.42, 0.74));
    funnel.lineTo(at(b, 0.42, 0.52));
    // Closing the path draws the last edge, from (0.42, 0.52) back to the upper left corner.
    funnel.closeSubpath();
    p.drawPath(funnel);
}

void drawChevronRight(QPainter &p, const QRectF &b)
{
    QPainterPath chevron;
    chevron.moveTo(at(b, 0.38, 0.22));
    chevron.lineTo(at(b, 0.64, 0.5));
    chevron.lineTo(at(b, 0.38, 0.78));
    p.drawPath(chevron);
}

void drawBarChart(QPainter &p, const QRectF &b)
{
    line(p, b, 0.26, 0.82, 0.26, 0.5);
    line(p, b, 0.5, 0.82, 0.5, 0.2);
    line(p, b, 0.74, 0.82, 0.74, 0.4);
}

void drawRefresh(QPainter &p, const QRectF &b)
{
    const QRectF ring(at(b, 0.2, 0.2), at(b, 0.8, 0.8));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 60 to 350 degrees and leaves a gap of 70, with the arrow head at its 60 degree
    // end.
    p.drawArc(ring, 60 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(at(b, 0.56, 0.12));
    head.lineTo(at(b, 0.7, 0.24));
    head.lineTo(at(b, 0.54, 0.34));
    p.drawPath(head);
}

void drawBack(QPainter &p, const QRectF &b)
{
    line(p, b, 0.2, 0.5, 0.82, 0.5);
    QPainterPath head;
    head.moveTo(at(b, 0.46, 0.24));
    head.lineTo(at(b, 0.2, 0.5));
    head.lineTo(at(b, 0.46, 0.76));
    p.drawPath(head);
}

} // namespace

void CompactIcons::paint(QPainter &p, const QRectF &box, const QString &name, const QColor &colour)
{
    // This branch returns before the painter's state is saved, so it has nothing to restore.
    if (name == QLatin1String("home") || name == QLatin1String("settings")) {
        RailIcons::paint(p, box, name, colour);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a twelfth of the box but at least 1.5: a box of 24 gets 2, and any box under
    // 18 gets 1.5.
    QPen pen(colour, qMax(1.5, box.width() / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An unknown name matches no branch and draws nothing.
    if (name == QLatin1String("list"))
        drawList(p, box);
    else if (name == QLatin1String("grid"))
        drawGrid(p, box);
    else if (name == QLatin1String("close"))
        drawClose(p, box);
    else if (name == QLatin1String("library-add-check"))
        drawLibraryAddCheck(p, box);
    else if (name == QLatin1String("search"))
        drawSearch(p, box);
    else if (name == QLatin1String("filter"))
        drawFilter(p, box);
    else if (name == QLatin1String("chevron-right"))
        drawChevronRight(p, box);
    else if (name == QLatin1String("bar-chart"))
        drawBarChart(p, box);
    else if (name == QLatin1String("refresh"))
        drawRefresh(p, box);
    else if (name == QLatin1String("back"))
        drawBack(p, box);
    p.restore();
}

QIcon CompactIcons::icon(const QString &name, const QColor &colour, int size)
{
    // The lambda refers to this call's arguments, so it must not be kept or run after the call
    // returns.
    return RailIcons::drawn(size, [&](QPainter &p, const QRectF &box) { paint(p, box, name, colour); });
}
