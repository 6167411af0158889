/*
 * Decides between dark and light from whatever the desktop reveals. gatherHints() does the reading
 * of registry, environment, configuration files and palette, and isDark(hints) judges the
 * collected values without touching the system, so it can be run on made-up hints. The sources are
 * tried in a fixed order and the first with an answer wins. The parsers return an empty optional
 * for no answer, which keeps it distinct from a definite light.
 */
#include "SystemColorScheme.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

// A missing and an unreadable file both give an empty text, which the parsers take as no hint.
QString readText(const QString &relativePath)
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, relativePath);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Reads at most 65536 bytes; a key further down is not seen.
    return QString::fromUtf8(file.read(64 * 1024));
}

// The value of `key` in an INI text, looked for in `section` only.
QString iniValue(const QString &text, const QString &section, const QString &key)
{
    bool inSection = false;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The whole header has to match, so a nested group such as [Colors:Window][Inactive]
            // does not count as [Colors:Window].
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Requiring eq > 0 skips lines without an equals sign or without a key. The first match
        // wins, and an empty value looks the same to the caller as an absent key.
        if (inSection && eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// A name without "dark" in it counts as light, not as unknown.
bool namesDark(const QString &name)
{
    return name.contains(QLatin1String("dark"), Qt::CaseInsensitive);
}

std::optional<bool> fromKde(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString background = iniValue(text, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"));
    const QStringList rgb = background.split(QLatin1Char(','));
    // The actual window colour is preferred to the scheme's name. "35,38,41" has a lightness of
    // about 0.15 and so means dark; with fewer than three parts the name decides.
    if (rgb.size() >= 3) {
        const QColor colour(rgb[0].trimmed().toInt(), rgb[1].trimmed().toInt(), rgb[2].trimmed().toInt());
        return colour.lightnessF() < 0.5;
    }
    const QString scheme = iniValue(text, QStringLiteral("General"), QStringLiteral("ColorScheme"));
    if (!scheme.isEmpty())
        return namesDark(scheme);
    return std::nullopt;
}

std::optional<bool> fromGtkIni(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString prefer = iniValue(text, QStringLiteral("Settings"), QStringLiteral("gtk-application-prefer-dark-theme"));
    // Only a yes settles the matter here. A value of 0 still lets the theme name below say dark.
    if (prefer == QLatin1String("1") || prefer.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    const QString theme = iniValue(text, QStringLiteral("Settings"), QStringLiteral("gtk-theme-name"));
    if (!theme.isEmpty())
        return namesDark(theme);
    return std::nullopt;
}

} // namespace

bool SystemColorScheme::isDark()
{
    return isDark(gatherHints());
}

SystemColorScheme::Hints SystemColorScheme::gatherHints()
{
    Hints hints;
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // An absent value converts to an empty string, which isDark() passes over.
    hints.windowsAppsUseLightTheme = personalize.value(QStringLiteral("AppsUseLightTheme")).toString();
#endif
    hints.gtkThemeEnv = qEnvironmentVariable("GTK_THEME");
    hints.gtkSettingsIni = readText(QStringLiteral("gtk-3.0/settings.ini"));
    hints.kdeGlobals = readText(QStringLiteral("kdeglobals"));
    // Without an application object the colour stays invalid and is ignored as a hint.
    if (qGuiApp)
        hints.platformWindowColour = QGuiApplication::palette().color(QPalette::Window);
    return hints;
}

bool SystemColorScheme::isDark(const Hints &hints)
{
    // Any value other than "0" means light and ends the search.
    if (!hints.windowsAppsUseLightTheme.isEmpty())
        return hints.windowsAppsUseLightTheme == QLatin1String("0");
    // GTK_THEME names a theme and an optional variant: "Adwaita:dark".
    if (!hints.gtkThemeEnv.isEmpty())
        return namesDark(hints.gtkThemeEnv);
    // The condition tests whether there is an answer, not what it is, so a definite light from KDE
    // also stops the search before GTK.
    if (const auto kde = fromKde(hints.kdeGlobals))
        return *kde;
    if (const auto gtk = fromGtkIni(hints.gtkSettingsIni))
        return *gtk;
    if (hints.platformWindowColour.isValid())
        return hints.platformWindowColour.lightnessF() < 0.5;
    return false;
}
