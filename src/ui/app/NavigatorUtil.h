#pragma once

class QWidget;

// Opens a page above the current one on the application's navigator.
class NavigatorUtil
{
public:
    NavigatorUtil() = delete;

    static void push(QWidget *page);
};
