/*
 * Draws a named SVG resource in a chosen colour. Both drawing routes, icon() and paint(), first
 * have tinted() load the SVG text and recolour it, then give the result to a QSvgRenderer. One
 * renders into pixmaps for a QIcon, the other straight onto the caller's painter. No result is
 * kept, so each drawing reads and parses the resource anew.
 */
#include "AppIcons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QString path(const QString &name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// The SVG text with its "currentColor" set to the colour asked for.
QByteArray tinted(const QString &name, const QColor &colour)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    // HexRgb drops the alpha, so a translucent colour is carried by an opacity attribute on the
    // svg element: alpha 0.5 is written as about 0.5.
    if (colour.alpha() < 255) {
        svg.replace("<svg ", QByteArrayLiteral("<svg opacity=\"") + QByteArray::number(colour.alphaF(), 'f', 3)
                                 + QByteArrayLiteral("\" "));
    }
    return svg;
}

QPixmap render(const QString &name, const QColor &colour, int size, qreal ratio)
{
    // Size 20 at ratio 2 gives 40 by 40 device pixels, while the painter below still works in
    // logical units from 0 to 20.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(tinted(name, colour));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

QIcon AppIcons::icon(const QString &name, const QColor &colour, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QColor disabled = colour;
    // Scaling rather than setting the alpha keeps the caller's own translucency: 0.5 becomes 0.19.
    disabled.setAlphaF(colour.alphaF() * 0.38);
    QIcon icon;
    icon.addPixmap(render(name, colour, size, ratio), QIcon::Normal);
    icon.addPixmap(render(name, disabled, size, ratio), QIcon::Disabled);
    return icon;
}

void AppIcons::paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &colour)
{
    QSvgRenderer renderer(tinted(name, colour));
    renderer.render(&painter, box);
}

bool AppIcons::has(const QString &name)
{
    return QFile::exists(path(name));
}
