#pragma once

#include <QString>

// How a text from outside is cut when it is longer than a bound: its head is kept and a
// marker notes the full length, so a reader sees that something was left off and how much.
class TextCut
{
public:
    // The text itself when it has at most `maxChars` characters; otherwise its first
    // `maxChars` (one fewer rather than half a surrogate pair) and the marker.
    static QString cut(const QString &text, qsizetype maxChars);
    // The same, keeping a third of `maxChars` from the head and the rest from the tail, the
    // marker between them: for a path, whose end names the file.
    static QString cutMiddle(const QString &text, qsizetype maxChars);
};
