#pragma once

#include <memory>

class UrlOpener;

// The run of the program once its application object stands, as main() starts it: one copy
// per profile, the login pages an earlier run left behind removed, the window and its
// start-up, the event loop until the window or an exit signal ends it, then the end in a
// fixed order. Returns the exit code.
class AppRun
{
public:
    AppRun() = delete;

    // `opener` hands URLs to the desktop (a test gives one that only records).
    static int exec(std::unique_ptr<UrlOpener> opener);
};
