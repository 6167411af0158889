#pragma once

#include <functional>

class MainWindow;

// The global start-up: shows the window (not awaited), opens the preferences and starts
// the long-lived services together, each registered by type as soon as it is made, in a
// fixed order. free() is its pair at the end of the run.
class Global
{
public:
    Global() = delete;

    // `done` runs once every service has finished starting: true when all of them did,
    // false when any failed (each failure is logged with its reason).
    static void init(MainWindow &window, std::function<void(bool)> done);
    // Frees every registered service and controller, the last made first. Runs after the
    // window is gone and before the application object goes, so none outlives Qt.
    static void free();
};
