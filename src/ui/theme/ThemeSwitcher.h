#pragma once

#include "core/service/ConfigService.h"
#include "ui/theme/AppTheme.h"

#include <QObject>

// The theme facility: shows the light or the dark theme by the chosen mode, keeps the
// mode in the preferences and tells the views when the theme in force changes.
class ThemeSwitcher : public QObject
{
    Q_OBJECT

public:
    using ThemeMode = ConfigService::ThemeMode;

    // initialMode: the saved mode; none follows the system.
    explicit ThemeSwitcher(std::optional<ThemeMode> initialMode, QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    bool isDark() const;
    const AppTheme::Data &theme() const;

    // The operator's choice: applied at once and saved.
    void setThemeMode(ThemeMode mode);
    // Applies the theme in force to the application (palette, style, font).
    void apply();
    // Light and dark themes generated from `seed` in place of the application's, for this
    // run only: nothing is stored.
    void useSeedColour(const QColor &seed);
    // The application's own themes again, and the mode back to its default (System), stored.
    void resetTheme();

signals:
    void themeChanged();

private:
    ThemeMode m_mode;
    bool m_systemDark;
    std::optional<AppTheme::Data> m_seededLight;
    std::optional<AppTheme::Data> m_seededDark;
};
