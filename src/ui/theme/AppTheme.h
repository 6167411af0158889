#pragma once

#include "ui/theme/ColorScheme.h"

#include <QFont>
#include <QPalette>

#include <optional>

// The program's light and dark themes, each built once from its key colours.
class AppTheme
{
public:
    struct Data
    {
        ColorScheme scheme;
        QPalette palette;
        QFont font;
    };

    static const Data &lightTheme();
    static const Data &darkTheme();

    // The scheme of the theme in force: the theme switcher's, light when there is none.
    static const ColorScheme &currentScheme();

    // Light or dark themes generated from a seed colour (the developer test page's).
    static Data seeded(const QColor &seed, bool dark);

    // Exposed for the tests: a scheme from key colours, light or dark; a seed replaces the
    // primary and tertiary key colours.
    static ColorScheme buildScheme(bool dark, const std::optional<QColor> &seed = std::nullopt);

private:
    static Data build(bool dark, const std::optional<QColor> &seed = std::nullopt);
};
