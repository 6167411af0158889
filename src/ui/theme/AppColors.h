#pragma once

#include <QColor>

struct ColorScheme;

// Colours the desktop views derive from the theme in force.
class AppColors
{
public:
    AppColors() = delete;

    static QColor surfaceVariant();
    // Half-opaque surface variant: behind the fleet page's main area and the settings panels.
    static QColor settingPageMainBackgroundColor(const ColorScheme &scheme);
    // Half-opaque tertiary: the divider beside the desktop navigation rail.
    static QColor navigationVerticalDividerColor(const ColorScheme &scheme);
    // The field names of a machine's detail: blue, a lighter blue on the dark theme so it
    // still reads on its surfaces.
    static QColor detailKeyColor(const ColorScheme &scheme);
};
