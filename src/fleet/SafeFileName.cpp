#include "SafeFileName.h"

#include <QCryptographicHash>

namespace {

// Hex digits of the hash that mark a shortened part: 48 bits, far from any collision among
// the parts of one folder.
constexpr qsizetype kHashDigits = 12;

QString reduced(QString part)
{
    for (QChar &c : part) {
        if (!c.isLetterOrNumber() && c != u' ' && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    }
    return part;
}

// UTF-8 bytes of one character of a reduced part: surrogates are never letters, so each
// character is a whole code point of the basic plane.
qsizetype utf8Bytes(QChar c)
{
    const char16_t code = c.unicode();
    return code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
}

QString bounded(const QString &part)
{
    const QString safe = reduced(part);
    if (safe.toUtf8().size() <= SafeFileName::maxPartBytes)
        return safe;
    // "~" is never left by the reduction, so a shortened part cannot equal a whole one.
    const qsizetype budget = SafeFileName::maxPartBytes - 1 - kHashDigits;
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < safe.size() && bytes + utf8Bytes(safe.at(kept)) <= budget)
        bytes += utf8Bytes(safe.at(kept++));
    const QByteArray hash = QCryptographicHash::hash(part.toUtf8(), QCryptographicHash::Sha256).toHex();
    return safe.first(kept) + QLatin1Char('~') + QString::fromLatin1(hash.first(kHashDigits));
}

} // namespace

QString SafeFileName::join(const QStringList &parts, const QString &extension)
{
    QStringList safe;
    safe.reserve(parts.size());
    for (const QString &part : parts)
        safe.append(bounded(part));
    return safe.join(QLatin1Char('_')) + extension;
}
