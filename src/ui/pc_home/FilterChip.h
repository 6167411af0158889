#pragma once

class QGraphicsDropShadowEffect;
class QPushButton;
class QString;
class QWidget;

// A checkable chip without border, slightly raised (more while pressed), drawn by the
// application's style sheet from the theme: the primary colour while on, the surface with
// muted text while off.
class FilterChip
{
public:
    FilterChip() = delete;

    enum class Mark {
        None,
        Check, // a tick before the label while the chip is on
    };

    // `label` is a translation key unless `translated` is false.
    static QPushButton *make(const QString &label, bool translated, QWidget *parent, Mark mark = Mark::None);
    // A shadow as for a surface raised by `elevation` logical pixels.
    static void setElevation(QGraphicsDropShadowEffect *shadow, int elevation);
};
