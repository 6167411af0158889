/*
 * Fills the style sheet template with colours and decides which scheme colours the emphasised
 * controls use. sheet() reads the resource, builds a table from role name to colour text and
 * replaces each braced role in the text. The four small colour pickers serve that table and are
 * also public, so that code which paints by hand, such as IndicatorStyle, agrees with the sheet.
 */
#include "AppStyle.h"

#include "ui/theme/ColorScheme.h"

#include <QFile>
#include <QHash>

namespace {

// The colour is taken by value, so changing its alpha leaves the scheme alone. The alpha is
// written on the 0 to 255 scale: 0.4 becomes 102.
QString rgba(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

QString AppStyle::sheet(const ColorScheme &s)
{
    QFile file(QStringLiteral(":/styles/app.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString sheet = QString::fromUtf8(file.readAll());
    const QColor filled = AppStyle::filled(s);
    const QColor onFilled = AppStyle::onFilled(s);
    // QColor::name() writes #rrggbb without alpha, so the see-through roles go through rgba()
    // instead. The hover shades lighten more in the light theme, where the filled colour is dark
    // to begin with.
    const QHash<QString, QString> roles{
        {QStringLiteral("tonal"), tonal(s).name()},
        {QStringLiteral("onTonal"), onTonal(s).name()},
        {QStringLiteral("tonalHover"), rgba(s.onSurface, 0.12)},
        {QStringLiteral("tonalPressed"), rgba(s.onSurface, 0.2)},
        {QStringLiteral("filled"), filled.name()},
        {QStringLiteral("onFilled"), onFilled.name()},
        {QStringLiteral("filledHover"), (s.dark ? filled.lighter(110) : filled.lighter(150)).name()},
        {QStringLiteral("textButton"), s.onSurface.name()},
        {QStringLiteral("disabledFill"), rgba(s.onSurface, 0.12)},
        {QStringLiteral("disabledText"), s.outline.name()},
        {QStringLiteral("focus"), filled.name()},
        {QStringLiteral("primary"), s.primary.name()},
        {QStringLiteral("onPrimary"), s.onPrimary.name()},
        {QStringLiteral("surface"), s.surface.name()},
        {QStringLiteral("onSurface"), s.onSurface.name()},
        {QStringLiteral("surfaceVariant"), s.surfaceVariant.name()},
        {QStringLiteral("onSurfaceVariant"), s.onSurfaceVariant.name()},
        {QStringLiteral("outline"), s.outline.name()},
        {QStringLiteral("divider"), rgba(s.outline, 0.4)},
        {QStringLiteral("selection"), rgba(filled, 0.3)},
        {QStringLiteral("error"), s.error.name()},
        {QStringLiteral("onError"), s.onError.name()},
        {QStringLiteral("errorHover"), (s.dark ? s.error.lighter(110) : s.error.lighter(130)).name()},
        {QStringLiteral("dialog"), s.dialog.name()},
        {QStringLiteral("inverseSurface"), s.inverseSurface.name()},
        {QStringLiteral("onInverseSurface"), s.onInverseSurface.name()},
    };
    // The braces are part of the search text, so replacing {filled} cannot damage {filledHover}.
    // The hash has no fixed order, which does no harm because no value contains a brace. A role
    // missing from the table stays in the sheet as written.
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        sheet.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return sheet;
}

QColor AppStyle::filled(const ColorScheme &s)
{
    return s.dark ? s.primary : s.tertiary;
}

QColor AppStyle::onFilled(const ColorScheme &s)
{
    // Must choose by the same condition as filled(), or text would be paired with the wrong
    // background.
    return s.dark ? s.onPrimary : s.onTertiary;
}

QColor AppStyle::tonal(const ColorScheme &s)
{
    // A seed replaces primaryContainer but not secondaryContainer, so tonal buttons follow the
    // seed in the dark theme only.
    return s.dark ? s.primaryContainer : s.secondaryContainer;
}

QColor AppStyle::onTonal(const ColorScheme &s)
{
    return s.dark ? s.onPrimaryContainer : s.onSecondaryContainer;
}
