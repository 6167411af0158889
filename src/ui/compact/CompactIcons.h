#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The symbols of the compact pages, drawn by hand like the rail's: "list", "grid",
// "close", "library-add-check", "search", "filter", "chevron-right", "bar-chart",
// "refresh" and "back"; "home" and "settings" are the rail's.
class CompactIcons
{
public:
    CompactIcons() = delete;

    static void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &colour);
    static QIcon icon(const QString &name, const QColor &colour, int size);
};
