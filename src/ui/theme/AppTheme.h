#pragma once

#include "ui/theme/ColorScheme.h"

#include <QFont>
#include <QPalette>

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

    // Exposed for the tests: a scheme from key colours, light or dark.
    static ColorScheme buildScheme(bool dark);

private:
    static Data build(bool dark);
};
