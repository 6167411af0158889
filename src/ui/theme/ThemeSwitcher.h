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

signals:
    void themeChanged();

private:
    ThemeMode m_mode;
    bool m_systemDark;
};
