#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

// The symbols of the desktop navigation rail, drawn by hand (the program ships no icon
// font): "home", "settings", "cart" and "help", each with an "-outline" form.
class RailIcons
{
public:
    RailIcons() = delete;

    static void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &colour);
    static QIcon icon(const QString &name, const QColor &colour, int size);
    // An icon of `size` logical pixels, sharp on high-density screens, drawn by `paint`.
    static QIcon drawn(int size, const std::function<void(QPainter &, const QRectF &)> &paint);
};
