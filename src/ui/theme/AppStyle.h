#pragma once

#include <QColor>
#include <QString>

struct ColorScheme;

// The application's style sheet for one theme: the resource ":/styles/app.qss" with its
// {role} names replaced by the scheme's colours.
class AppStyle
{
public:
    AppStyle() = delete;

    static QString sheet(const ColorScheme &scheme);

    // The strong colour of filled buttons, selected destinations and the current page, and
    // what is drawn on it: the light primary is too pale to carry text, the tertiary does.
    static QColor filled(const ColorScheme &scheme);
    static QColor onFilled(const ColorScheme &scheme);
    // Tonal buttons, which stand out from the panels they sit on, and their text.
    static QColor tonal(const ColorScheme &scheme);
    static QColor onTonal(const ColorScheme &scheme);
};
