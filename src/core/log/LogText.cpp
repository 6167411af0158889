#include "LogText.h"

#include <algorithm>

namespace {

void appendEscaped(QString &out, QChar c)
{
    switch (c.unicode()) {
    case u'\n':
        out += QStringLiteral("\\n");
        return;
    case u'\r':
        out += QStringLiteral("\\r");
        return;
    case u'\t':
        out += QStringLiteral("\\t");
        return;
    default:
        break;
    }
    // C0 and C1 controls, and the Unicode line and paragraph separators.
    const char16_t code = c.unicode();
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029)
        out += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
    else
        out += c;
}

} // namespace

QString LogText::outside(const QString &text)
{
    const qsizetype kept = std::min(text.size(), maxChars);
    QString out;
    out.reserve(kept + 32);
    for (qsizetype i = 0; i < kept; ++i)
        appendEscaped(out, text.at(i));
    if (kept < text.size())
        out += QStringLiteral(u"…(已截断, 共 %1 字符)").arg(text.size());
    return out;
}
