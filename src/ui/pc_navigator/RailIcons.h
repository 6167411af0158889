#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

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
};
