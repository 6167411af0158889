#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>

// How readable a button is as it is drawn in its window: its text against its fill, and its
// fill or its edge against what surrounds it (WCAG 2 contrast ratios).
namespace ButtonLook {

inline double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Look
{
    QColor fill;
    QColor surround;
    double text = 0;       // the strongest text pixel against the fill
    double standsOut = 0;  // the fill, or failing that the edge, against the surround
};

// Grabs the button with a margin of its window around it.
inline Look measure(QAbstractButton *button)
{
    constexpr int margin = 4;
    QWidget *window = button->window();
    const QRect area(button->mapTo(window, QPoint(-margin, -margin)), button->size() + QSize(2 * margin, 2 * margin));
    const QImage image = window->grab(area).toImage();
    const int middle = margin + button->height() / 2;
    Look look;
    look.surround = image.pixelColor(1, middle);
    // Past the rounded end, before the label.
    look.fill = image.pixelColor(margin + 8, middle);
    look.standsOut = contrast(look.fill, look.surround);
    for (int x = margin; x < margin + 4; ++x)
        look.standsOut = std::max(look.standsOut, contrast(image.pixelColor(x, middle), look.surround));
    for (int y = margin + 4; y < margin + button->height() - 4; ++y) {
        for (int x = margin + 12; x < margin + button->width() - 12; ++x)
            look.text = std::max(look.text, contrast(image.pixelColor(x, y), look.fill));
    }
    return look;
}

inline QString describe(const QString &name, const Look &look)
{
    return QStringLiteral("%1: fill %2 on %3 (%4:1), text %5:1")
        .arg(name, look.fill.name(), look.surround.name())
        .arg(look.standsOut, 0, 'f', 2)
        .arg(look.text, 0, 'f', 2);
}

} // namespace ButtonLook
