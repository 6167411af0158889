#pragma once

#include <QColor>
#include <QString>

// Whether the desktop asks for dark colours. Qt 6.4 cannot say, so we look where the
// platform keeps the choice and answer light when nothing tells.
class SystemColorScheme
{
public:
    // What the desktop tells, gathered from the platform.
    struct Hints
    {
        QString windowsAppsUseLightTheme; // registry value, empty when absent
        QString gtkThemeEnv;              // GTK_THEME
        QString gtkSettingsIni;           // text of gtk-3.0/settings.ini
        QString kdeGlobals;               // text of kdeglobals
        QColor platformWindowColour;      // the platform palette's window colour
    };

    static bool isDark();
    static Hints gatherHints();
    static bool isDark(const Hints &hints);
};
