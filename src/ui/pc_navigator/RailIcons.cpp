/*
 * Draws the rail's symbols as vector paths laid out in fractions of the target box, so one set of
 * numbers serves every size. paint() splits the name into a base and an optional outline ending
 * and draws the matching shape; a name it doesn't know draws nothing. icon() wraps paint() in a
 * callback for drawn(), which gives it a transparent pixmap to paint on.
 */
#include "RailIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

// One closed path, clockwise from the roof's peak. The notch between 0.42 and 0.58 of the width is
// the doorway; in a 24-unit box the peak lies at (12, 2.88).
QPainterPath homeShape(const QRectF &b)
{
    const double w = b.width();
    const double h = b.height();
    QPainterPath path;
    path.moveTo(b.left() + w * 0.5, b.top() + h * 0.12);
    path.lineTo(b.left() + w * 0.90, b.top() + h * 0.48);
    path.lineTo(b.left() + w * 0.78, b.top() + h * 0.48);
    path.lineTo(b.left() + w * 0.78, b.top() + h * 0.88);
    path.lineTo(b.left() + w * 0.58, b.top() + h * 0.88);
    path.lineTo(b.left() + w * 0.58, b.top() + h * 0.64);
    path.lineTo(b.left() + w * 0.42, b.top() + h * 0.64);
    path.lineTo(b.left() + w * 0.42, b.top() + h * 0.88);
    path.lineTo(b.left() + w * 0.22, b.top() + h * 0.88);
    path.lineTo(b.left() + w * 0.22, b.top() + h * 0.48);
    path.lineTo(b.left() + w * 0.10, b.top() + h * 0.48);
    path.closeSubpath();
    return path;
}

QPainterPath gearShape(const QRectF &b)
{
    const QPointF c = b.center();
    const double outer = b.width() * 0.42;
    const double inner = b.width() * 0.31;
    QPainterPath path;
    constexpr int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth (outer) and gap (inner). Step 0 runs
    // from -11.25 to 11.25 degrees, so a tooth is centred on the right. Neighbouring steps share
    // an angle but not a radius, so the line joining them is the tooth's straight flank.
    for (int i = 0; i < teeth * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const QPointF p0(c.x() + r * qCos(a0), c.y() + r * qSin(a0));
        const QPointF p1(c.x() + r * qCos(a1), c.y() + r * qSin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void RailIcons::paint(QPainter &p, const QRectF &box, const QString &name, const QColor &colour)
{
    const bool outline = name.endsWith(QLatin1String("-outline"));
    // 8 is the length of "-outline": "home-outline" has 12 characters and leaves "home".
    const QString base = outline ? name.left(name.size() - 8) : name;
    // The branches change pen, brush and font, and the caller goes on using its painter, so its
    // state is put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A twelfth of the width, but never thinner than 1.5: a 24-unit box gets a line of 2, and any
    // box under 18 units gets 1.5.
    QPen pen(colour, std::max(1.5, box.width() / 12.0));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);

    if (base == QLatin1String("home")) {
        p.setPen(pen);
        p.setBrush(outline ? QBrush(Qt::NoBrush) : QBrush(colour));
        p.drawPath(homeShape(box));
    } else if (base == QLatin1String("settings")) {
        QPainterPath gear = gearShape(box);
        QPainterPath hole;
        hole.addEllipse(box.center(), box.width() * 0.12, box.width() * 0.12);
        p.setPen(pen);
        p.setBrush(outline ? QBrush(Qt::NoBrush) : QBrush(colour));
        // The filled gear has its hole cut out of the path, so the background shows through. The
        // outlined one needs no cutting, and its hole is stroked as a second path.
        p.drawPath(outline ? gear : gear.subtracted(hole));
        if (outline) {
            p.setBrush(Qt::NoBrush);
            p.drawPath(hole);
        }
    } else if (base == QLatin1String("cart")) {
        const double w = box.width();
        const double h = box.height();
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath cart;
        cart.moveTo(box.left() + w * 0.08, box.top() + h * 0.18);
        cart.lineTo(box.left() + w * 0.22, box.top() + h * 0.18);
        cart.lineTo(box.left() + w * 0.34, box.top() + h * 0.66);
        cart.lineTo(box.left() + w * 0.82, box.top() + h * 0.66);
        cart.lineTo(box.left() + w * 0.90, box.top() + h * 0.32);
        cart.lineTo(box.left() + w * 0.26, box.top() + h * 0.32);
        p.drawPath(cart);
        // Only the wheels are filled; the basket stays an open line in both forms of the name.
        p.setBrush(colour);
        p.drawEllipse(QPointF(box.left() + w * 0.38, box.top() + h * 0.82), w * 0.05, w * 0.05);
        p.drawEllipse(QPointF(box.left() + w * 0.76, box.top() + h * 0.82), w * 0.05, w * 0.05);
    } else if (base == QLatin1String("help")) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1));
        QFont f = p.font();
        // Pixel sizes are whole numbers, so the fraction is dropped: a 24-unit box gives 13.
        f.setPixelSize(static_cast<int>(box.height() * 0.55));
        f.setBold(true);
        p.setFont(f);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    }
    p.restore();
}

QIcon RailIcons::icon(const QString &name, const QColor &colour, int size)
{
    return drawn(size, [&](QPainter &p, const QRectF &box) { paint(p, box, name, colour); });
}

QIcon RailIcons::drawn(int size, const std::function<void(QPainter &, const QRectF &)> &paint)
{
    // Twice the pixels with a ratio of 2: size 24 makes a 48 by 48 pixmap, yet the callback still
    // draws in coordinates from 0 to 24.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p, QRectF(0, 0, size, size));
    // The painter is finished before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}
