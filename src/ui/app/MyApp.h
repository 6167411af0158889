#pragma once

class MainWindow;

// The application on the window: theme in force, fonts, the navigator with its first
// route "/main" and the loading overlay above every page.
class MyApp
{
public:
    MyApp() = delete;

    // The whole start-up on the window: the global initialisation, then close
    // interception, "App started" and the application. When a service fails to start,
    // the window stays empty and closes normally.
    static void launch(MainWindow &window);
    // The application alone, over services that are already registered (or absent).
    static void start(MainWindow &window);
};
