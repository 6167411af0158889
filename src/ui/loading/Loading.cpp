/*
 * Forwards each call to the overlay when one exists and otherwise does nothing, except that
 * dismiss() then runs its callback at once, so a caller that waits for it still goes on.
 */
#include "Loading.h"

#include "ui/loading/LoadingOverlay.h"

void Loading::show(int milliseconds, const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::instance())
        overlay->show(milliseconds, text);
}

void Loading::success(int milliseconds)
{
    if (LoadingOverlay *overlay = LoadingOverlay::instance())
        overlay->success(milliseconds);
}

void Loading::error(const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::instance())
        overlay->error(text);
}

void Loading::dismiss(int milliseconds, std::function<void()> done)
{
    if (LoadingOverlay *overlay = LoadingOverlay::instance())
        overlay->dismiss(milliseconds, std::move(done));
    else if (done)
        done();
}
