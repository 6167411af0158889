#include "TextCut.h"

QString TextCut::cut(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype kept = maxChars;
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.first(kept) + QStringLiteral(u"…(已截断, 共 %1 字符)").arg(text.size());
}
