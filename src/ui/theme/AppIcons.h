#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The program's own icons: SVG files bundled as resources (":/icons/<name>.svg"), drawn in
// the colour the caller gives, so a machine without an icon theme shows every one of them.
class AppIcons
{
public:
    AppIcons() = delete;

    // The icon at `size` logical pixels in `colour`; a greyed form for the disabled state.
    static QIcon icon(const QString &name, const QColor &colour, int size = 20);
    static void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &colour);
    // Whether the resource exists.
    static bool has(const QString &name);
};
