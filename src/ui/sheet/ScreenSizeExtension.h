#pragma once

class QWidget;

enum class ScreenSize {
    small,
    large,
};

// The size class of the window that holds a widget.
class ScreenSizeExtension
{
public:
    static constexpr int largeFromWidth = 768;

    ScreenSizeExtension() = delete;

    // large from 768 logical pixels of window width, small below.
    static ScreenSize screenSize(const QWidget *context);
    static ScreenSize screenSizeForWidth(int windowWidth);
};
