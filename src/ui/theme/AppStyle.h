#pragma once

#include <QString>

struct ColorScheme;

// The application's style sheet for one theme: the resource ":/styles/app.qss" with its
// {role} names replaced by the scheme's colours.
class AppStyle
{
public:
    AppStyle() = delete;

    static QString sheet(const ColorScheme &scheme);
};
