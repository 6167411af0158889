#pragma once

class QGraphicsDropShadowEffect;
class QPushButton;
class QString;
class QWidget;

// A checkable chip without border, slightly raised (more while pressed), on the theme's
// colours: the primary colour while on, the surface with muted text while off.
class FilterChip
{
public:
    FilterChip() = delete;

    // `label` is a translation key unless `translated` is false.
    static QPushButton *make(const QString &label, bool translated, QWidget *parent);
    // A shadow as for a surface raised by `elevation` logical pixels.
    static void setElevation(QGraphicsDropShadowEffect *shadow, int elevation);
};
