/*
 * Returns constants that never consult the theme, so callers need no theme binding for them.
 */
#include "CompactColours.h"

#include "ui/theme/ColorScheme.h"

#include <array>

QColor CompactColours::range(int index)
{
    static const std::array<QColor, rangeCount> colours{QColor(0xf4, 0x43, 0x36), QColor(0xe0, 0x70, 0x00),
                                                        QColor(0x2e, 0x9e, 0x3e), QColor(0x29, 0x79, 0xff)};
    // An index outside 0 to 3 is clamped: -1 gives the first colour, 7 the last.
    return colours.at(std::size_t(qBound(0, index, rangeCount - 1)));
}

QColor CompactColours::ink()
{
    return Qt::black;
}

QColor CompactColours::hairline()
{
    return QColor(0xbd, 0xbd, 0xbd);
}
