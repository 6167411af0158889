/*
 * Computes a sheet's rectangle from the window's size, the form and the content's height.
 */
#include "SheetBounds.h"

#include <algorithm>
#include <cmath>

QRect SheetBounds::place(QSize window, ModalType type, int contentHeight) const
{
    const int minHeight = static_cast<int>(std::ceil(minHeightShare * window.height()));
    const int maxHeight = static_cast<int>(std::floor(maxHeightShare * window.height()));
    // The minimum is applied last, so it wins if the two shares conflict.
    const int height = std::max(minHeight, std::min(contentHeight, maxHeight));

    if (type == ModalType::bottomSheet)
        return QRect(0, window.height() - height, window.width(), height);

    // With default bounds, a window 1200 wide gives 480, 900 gives 360 raised to 400, and 1600
    // gives 640 cut to 560.
    const int twoFifths = window.width() * 2 / 5;
    // Never wider than the window itself, so the sheet stays on screen.
    const int width = std::min(window.width(), std::clamp(twoFifths, minDialogWidth, std::max(minDialogWidth, maxDialogWidth)));
    return QRect((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}
