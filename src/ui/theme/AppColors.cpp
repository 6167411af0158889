/*
 * Picks view colours from a colour scheme, with a second choice where the preferred colour is not
 * set.
 */
#include "AppColors.h"

#include "ui/theme/AppTheme.h"

namespace {

// 50 % opacity: 255 × 0.5 rounded half away from zero.
constexpr int halfAlpha = 128;

// Replaces the colour's alpha rather than scaling it, on a copy, so the scheme keeps its own.
QColor withHalfAlpha(QColor color)
{
    color.setAlpha(halfAlpha);
    return color;
}

} // namespace

QColor AppColors::surfaceVariant()
{
    return AppTheme::currentScheme().surfaceVariant;
}

QColor AppColors::settingPageMainBackgroundColor(const ColorScheme &scheme)
{
    // A default-constructed QColor is invalid, so a scheme without a surface variant falls back to
    // its surface.
    return withHalfAlpha(scheme.surfaceVariant.isValid() ? scheme.surfaceVariant : scheme.surface);
}

QColor AppColors::navigationVerticalDividerColor(const ColorScheme &scheme)
{
    return withHalfAlpha(scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
}

QColor AppColors::detailKeyColor(const ColorScheme &scheme)
{
    return scheme.dark ? QColor(0x8a, 0xb4, 0xf8) : QColor(Qt::blue);
}
