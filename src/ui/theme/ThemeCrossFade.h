#pragma once

class QWidget;

// The theme change animation: each visible window is covered by a picture of itself as it
// looks now, which then fades out while the new colours show through underneath, so no
// widget animates its own colours. The picture lets every input through. A switch during a
// fade pictures what is shown at that moment, half-faded picture included.
class ThemeCrossFade
{
public:
    ThemeCrossFade() = delete;

    // Call just before the new colours are applied.
    static void coverWindows();
    // The picture over `window` while a fade runs, else null.
    static QWidget *overlayOf(const QWidget *window);
};
