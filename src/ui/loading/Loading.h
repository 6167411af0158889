#pragma once

#include <QString>

#include <functional>

// The application's loading overlay, for any screen.
class Loading
{
public:
    Loading() = delete;

    // Blocks input at once; after `milliseconds` shows the ring above `text`, or above
    // "Loading..." when the text is empty.
    static void show(int milliseconds = 0, const QString &text = QString());
    // After `milliseconds` shows the tick and "Success", which close by themselves.
    static void success(int milliseconds = 0);
    // On the next turn of the event loop shows the cross and `text`, closing by itself.
    static void error(const QString &text);
    // After `milliseconds` lets input through again and fades out what is shown; `done`
    // runs once it is gone.
    static void dismiss(int milliseconds = 2000, std::function<void()> done = {});
};
