#include "LogText.h"

#include "core/log/TextCut.h"

#include <algorithm>

namespace {

// C0 and C1 controls (line breaks and tabs among them), and the Unicode line and paragraph
// separators.
bool isControl(QChar c)
{
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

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
    if (isControl(c))
        out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    else
        out += c;
}

} // namespace

QString LogText::outside(const QString &text)
{
    // Most replies are short and plain: they are logged as they are, with no copy.
    if (text.size() <= maxChars && std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    // The marker has no control character, so escaping after the cut leaves it as it is.
    const QString kept = TextCut::cut(text, maxChars);
    QString out;
    out.reserve(kept.size() + 32);
    for (const QChar c : kept)
        appendEscaped(out, c);
    return out;
}

QString LogText::outside(const QStringList &texts)
{
    QStringList shown;
    shown.reserve(texts.size());
    for (const QString &text : texts)
        shown.append(outside(text));
    return shown.join(QStringLiteral(", "));
}

QString LogText::path(const QString &path)
{
    return TextCut::cutMiddle(path, maxPathChars);
}
