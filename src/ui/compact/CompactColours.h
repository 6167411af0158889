#pragma once

#include <QColor>

struct ColorScheme;

// The colours the compact pages fix by name rather than by theme role: the blue of the
// detail keys, the report's four ranges and the ink on its white card and on the white
// load-more bar. Each stays readable where it is drawn, in both themes.
class CompactColours
{
public:
    CompactColours() = delete;

    static constexpr int rangeCount = 4;

    // Blue; a lighter blue on the dark theme's pages.
    // Red, orange, green and blue for the zero, low, middle and high ranges: each stands
    // out from the white card and carries the dark slice titles.
    static QColor range(int index);
    // Text, borders and the spinner on the white cards and bars.
    static QColor ink();
    // The thin border of the white load-more bar.
    static QColor hairline();
};
