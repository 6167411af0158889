#pragma once

#include <functional>

class QWidget;

// Keeps what a widget draws from the theme in the theme in force: colours baked into
// icons, pixmaps and per-widget style sheets.
class ThemeBinding
{
public:
    ThemeBinding() = delete;

    // Runs `apply` now and again after every theme switch (the widget's palette change),
    // while `owner` lives.
    static void bind(QWidget *owner, const std::function<void()> &apply);
};
