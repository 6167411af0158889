#pragma once

#include <QRect>
#include <QSize>

#include "ui/sheet/ResponsiveWidget.h"

// The size limits an opener gives its sheet: dialog widths in logical pixels, page heights
// as shares of the window's height.
struct SheetBounds
{
    int minDialogWidth = 400;
    int maxDialogWidth = 560;
    double minHeightShare = 0;
    double maxHeightShare = 0.9;

    // Where the sheet stands in a window of `window` size, for content of `contentHeight`:
    // a dialog two fifths of the window wide within the dialog widths, centred; a bottom
    // sheet the window's full width at its bottom edge. The height follows the content
    // within the two shares.
    QRect place(QSize window, ModalType type, int contentHeight) const;
};
