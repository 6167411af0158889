#include "ThemeSwitcher.h"

#include "core/cache/Preferences.h"
#include "core/log/Logger.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/IndicatorStyle.h"
#include "ui/theme/SystemColorScheme.h"
#include "ui/theme/ThemeCrossFade.h"

#include <QApplication>
#include <QWidget>
#include <QStyle>

ThemeSwitcher::ThemeSwitcher(std::optional<ThemeMode> initialMode, QObject *parent)
    : QObject(parent)
    , m_mode(initialMode.value_or(ThemeMode::System))
    // Read before our own palette replaces the platform's.
    , m_systemDark(SystemColorScheme::isDark())
{
}

bool ThemeSwitcher::isDark() const
{
    switch (m_mode) {
    case ThemeMode::Light:
        return false;
    case ThemeMode::Dark:
        return true;
    case ThemeMode::System:
        break;
    }
    return m_systemDark;
}

const AppTheme::Data &ThemeSwitcher::theme() const
{
    if (m_seededLight && m_seededDark)
        return isDark() ? *m_seededDark : *m_seededLight;
    return isDark() ? AppTheme::darkTheme() : AppTheme::lightTheme();
}

void ThemeSwitcher::useSeedColour(const QColor &seed)
{
    m_seededLight = AppTheme::seeded(seed, false);
    m_seededDark = AppTheme::seeded(seed, true);
    apply();
}

void ThemeSwitcher::resetTheme()
{
    m_seededLight.reset();
    m_seededDark.reset();
    setThemeMode(ThemeMode::System);
    apply();
}

void ThemeSwitcher::setThemeMode(ThemeMode mode)
{
    const Result<void> stored = Preferences::instance().setThemeMode(mode);
    if (!stored)
        logger.i(QStringLiteral(u"主题保存失败 - ") + stored.error());
    const bool wasDark = isDark();
    m_mode = mode;
    if (wasDark != isDark()) {
        ThemeCrossFade::coverWindows();
        apply();
    }
}

void ThemeSwitcher::apply()
{
    // Fusion draws from the palette alone, so both themes look the same on every desktop.
    IndicatorStyle::install(theme().scheme);
    QApplication::setPalette(theme().palette);
    QApplication::setFont(theme().font);
    qApp->setStyleSheet(AppStyle::sheet(theme().scheme));
    // A style sheet resolves its palette() colours when it is set, so widgets styled by one
    // would keep the old theme's colours: set each sheet again.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
    }
    emit themeChanged();
}
