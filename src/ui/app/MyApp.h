#pragma once

class MainWindow;

// The application on the window: theme in force, fonts, the navigator with its first
// route "/main" and the loading overlay above every page.
class MyApp
{
public:
    MyApp() = delete;

    static void start(MainWindow &window);
};
