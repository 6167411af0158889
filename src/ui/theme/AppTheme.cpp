/*
 * Derives a whole theme from a few key colours. buildScheme() picks the key colours, lets a seed
 * override some of them, then mixes surfaces from the primary and text colours from the surfaces,
 * so its steps depend on their order. build() maps that scheme onto a QPalette and adds the font.
 * The two standard themes are kept in statics after their first use, while seeded themes are built
 * on each call. currentScheme() asks the registered ThemeSwitcher which theme applies.
 */
#include "AppTheme.h"

#include "core/service/ServiceRegistry.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QGuiApplication>

namespace {

// Blend level 10: the key colour is mixed into the base at 10 %.
constexpr double surfaceBlend = 0.10;
// The page background sits one level lower than the surfaces.
constexpr double backgroundBlend = 0.05;
constexpr double variantBlend = 0.22;
// The share of the area's own colour that goes into the black or white drawn on it.
constexpr double onColourBlend = 0.10;

// Moves each channel from base towards tint: amount 0 gives base, 1 gives tint. Adding 0.5 before
// the cast rounds to the nearest integer: 18 towards 159 at 0.10 is 32.1, stored as 32. Alpha is
// not carried over, so the result is opaque.
QColor mix(const QColor &base, const QColor &tint, double amount)
{
    const auto channel = [amount](int b, int t) {
        return static_cast<int>(b + (t - b) * amount + 0.5);
    };
    return QColor(channel(base.red(), tint.red()), channel(base.green(), tint.green()),
                  channel(base.blue(), tint.blue()));
}

// Black or white, whichever reads better on the area, then tinted with the area's colour.
QColor onColour(const QColor &area, bool tinted)
{
    // Lightness is the mean of the largest and smallest channel. For 9FC9FF that is about 0.81, so
    // black is chosen, and tinting then lifts its red from 0 to 16.
    const QColor plain = area.lightnessF() > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
    return tinted ? mix(plain, area, onColourBlend) : plain;
}

} // namespace

ColorScheme AppTheme::buildScheme(bool dark, const std::optional<QColor> &seed)
{
    ColorScheme s;
    s.dark = dark;
    if (dark) {
        s.primary = QColor(0xFF9FC9FFu);
        s.primaryContainer = QColor(0xFF00325Bu);
        s.secondary = QColor(0xFFFFB59Du);
        s.secondaryContainer = QColor(0xFF872100u);
        s.tertiary = QColor(0xFF86D2E1u);
        s.tertiaryContainer = QColor(0xFF004E59u);
        s.error = QColor(0xFFCF6679u);
    } else {
        s.primary = QColor(0xFFDDDCE9u);
        s.primaryContainer = QColor(0xFFEDEDEDu);
        s.secondary = QColor(0xFF000000u);
        s.secondaryContainer = QColor(0xFFFFFFFFu);
        s.tertiary = QColor(0xFF333333u);
        s.tertiaryContainer = QColor(0xFFDDDCE9u);
        s.error = QColor(0xFFB00020u);
    }

    // The secondary colours and the error colour keep their fixed values under a seed. This must
    // run before the surfaces are mixed, since they take their tint from the primary.
    if (seed) {
        // The dark theme lightens the seed, the light theme puts a little seed into white. A seed
        // channel of 100 becomes 170 in the dark theme and 201 in the light one.
        s.primary = dark ? mix(*seed, Qt::white, 0.45) : mix(Qt::white, *seed, 0.35);
        s.primaryContainer = dark ? mix(*seed, Qt::black, 0.6) : mix(Qt::white, *seed, 0.15);
        s.tertiary = dark ? mix(*seed, Qt::white, 0.25) : seed->darker(160);
        // In the light theme this reuses the primary, so the primary must already hold its seeded
        // value.
        s.tertiaryContainer = dark ? mix(*seed, Qt::black, 0.45) : s.primary;
    }

    const QColor base = dark ? QColor(0xFF121212u) : QColor(0xFFFFFFFFu);
    s.surface = mix(base, s.primary, surfaceBlend);
    // Dialogs stand one level above the surfaces; in the dark theme that means lighter.
    s.dialog = dark ? mix(QColor(0xFF26282Bu), s.primary, surfaceBlend) : s.surface;
    // Half the surface tint keeps the page apart from the panels on it. With the default dark
    // colours red is 25 here and 32 on the surface; with the light ones it is 253 against 252.
    s.background = mix(base, s.primary, backgroundBlend);
    s.surfaceVariant = mix(dark ? QColor(0xFF2A2A2Eu) : QColor(0xFFE4E3EAu), s.primary, variantBlend);

    // Containers and surfaces tint their on-colours in both themes; the key colours only
    // in the dark theme.
    s.onPrimary = onColour(s.primary, dark);
    s.onSecondary = onColour(s.secondary, dark);
    s.onTertiary = onColour(s.tertiary, dark);
    s.onError = onColour(s.error, dark);
    s.onPrimaryContainer = onColour(s.primaryContainer, true);
    s.onSecondaryContainer = onColour(s.secondaryContainer, true);
    s.onTertiaryContainer = onColour(s.tertiaryContainer, true);
    s.onSurface = onColour(s.surface, true);
    // Goes a quarter of the way from the text colour to the area behind it, for text quieter than
    // onSurface.
    s.onSurfaceVariant = mix(s.onSurface, s.surfaceVariant, 0.25);

    // Strong enough for hint text (4.5:1) and field borders on every surface.
    s.outline = mix(s.onSurface, s.surface, 0.35);
    // Lightening raises the green of the dark error colour from 102 to 156.
    s.errorText = dark ? mix(s.error, Qt::white, 0.35) : s.error;
    s.inverseSurface = dark ? QColor(0xFFE6E1E5u) : QColor(0xFF313033u);
    // The inverse surface is light in the dark theme and dark in the light one, so this gives
    // plain black or plain white respectively.
    s.onInverseSurface = onColour(s.inverseSurface, false);
    s.inversePrimary = dark ? mix(s.primary, Qt::black, 0.5) : mix(s.primary, Qt::white, 0.5);
    s.surfaceTint = s.primary;
    return s;
}

AppTheme::Data AppTheme::seeded(const QColor &seed, bool dark)
{
    return build(dark, seed);
}

AppTheme::Data AppTheme::build(bool dark, const std::optional<QColor> &seed)
{
    Data data;
    data.scheme = buildScheme(dark, seed);
    const ColorScheme &s = data.scheme;

    QPalette &p = data.palette;
    p.setColor(QPalette::Window, s.background);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, s.surfaceVariant);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, s.surfaceVariant);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::PlaceholderText, s.outline);
    // The light primary is pale: selections use the darker tertiary there for contrast.
    p.setColor(QPalette::Highlight, dark ? s.primary : s.tertiary);
    // Has to follow the same choice as Highlight above, because each on-colour was computed for
    // its own background.
    p.setColor(QPalette::HighlightedText, dark ? s.onPrimary : s.onTertiary);
    p.setColor(QPalette::Link, dark ? s.primary : s.tertiary);
    p.setColor(QPalette::Light, s.surface.lighter(130));
    p.setColor(QPalette::Midlight, s.surfaceVariant.lighter(110));
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, s.outline.darker(130));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group writes the active, inactive and disabled groups alike, so these
    // disabled overrides must come after the general assignments.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, s.outline);
    }

    // The program's fonts when installed, else the toolkit's default family.
    data.font = QGuiApplication::font();
    data.font.setFamilies({QStringLiteral("Divo"), QStringLiteral("MiSans"), data.font.family()});
    return data;
}

const AppTheme::Data &AppTheme::lightTheme()
{
    // Built on the first call and kept for the rest of the run, including the application font
    // read at that moment.
    static const Data theme = build(false);
    return theme;
}

const AppTheme::Data &AppTheme::darkTheme()
{
    static const Data theme = build(true);
    return theme;
}

const ColorScheme &AppTheme::currentScheme()
{
    // The reference leads into the switcher's own data or a static theme. Read it afresh after a
    // theme change: another seed overwrites the seeded data and resetTheme() destroys it.
    if (const ThemeSwitcher *switcher = ServiceRegistry::instance().find<ThemeSwitcher>())
        return switcher->theme().scheme;
    return lightTheme().scheme;
}
