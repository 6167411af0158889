/*
 * Shortens long strings by their UTF-16 length without splitting a surrogate pair. The marker
 * comes on top of the bound, so a cut text ends up longer than the part kept.
 */
#include "TextCut.h"

namespace {

QString marker(qsizetype fullSize)
{
    return QStringLiteral(u"…(已截断, 共 %1 字符)").arg(fullSize);
}

} // namespace

QString TextCut::cut(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype kept = maxChars;
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.first(kept) + marker(text.size());
}

QString TextCut::cutMiddle(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype head = maxChars / 3;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    // With 100 characters and `maxChars` 30, head is 10 and tail starts at 80, so 10 + 20
    // characters stay.
    qsizetype tail = text.size() - (maxChars - head);
    if (tail < text.size() && text.at(tail).isLowSurrogate())
        ++tail;
    return text.first(head) + marker(text.size()) + text.sliced(tail);
}
