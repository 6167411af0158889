#pragma once

#include <QString>
#include <QStringList>

// Text that came from outside (a miner's reply, a value it reported) made safe for one log
// line: control characters are escaped, so a line break cannot forge a line of its own, and
// a long text is cut, with its full length noted.
class LogText
{
public:
    static constexpr qsizetype maxChars = 2000;

    static QString outside(const QString &text);
    // Each text made safe on its own and joined with ", ": a batch of replies keeps every
    // miner's head instead of the first miners' whole replies.
    static QString outside(const QStringList &texts);

    static constexpr qsizetype maxPathChars = 240;
    // A path of the system (a profile or temporary folder may be thousands of characters
    // long) for a line that goes on after it: a long one keeps its head and its end, so the
    // reason that follows it in the line is never what gets cut.
    static QString path(const QString &path);
};
