#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// What the desktop shell's controller asks of its view. Answers come back through
// callbacks, never through a nested event loop.
class PcNavigatorView
{
public:
    virtual ~PcNavigatorView() = default;

    // Shows the page of the selected rail destination.
    virtual void showPage(int index) = 0;
    // An OK/Cancel confirmation; the texts are translation keys. `answer` gets true for
    // OK only.
    virtual void confirm(const QString &title, const QString &message, const QString &okLabel,
                         const QString &cancelLabel, std::function<void(bool)> answer) = 0;
    // Opens the address in the external browser; false when that failed.
    virtual bool openExternalUrl(const QUrl &url) = 0;
};
