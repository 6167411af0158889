#pragma once

#include <functional>

class MainWindow;

// The global start-up: shows the window (not awaited), opens the preferences and starts
// the long-lived services together, each registered by type as soon as it is ready.
class Global
{
public:
    Global() = delete;

    // `done` runs once every service has finished starting: true when all of them did,
    // false when any failed (each failure is logged with its reason).
    static void init(MainWindow &window, std::function<void(bool)> done);
};
