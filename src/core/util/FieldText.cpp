/*
 * Looks for characters of Unicode category Cc and for the two separators; an empty text has
 * neither.
 */
#include "FieldText.h"

#include <algorithm>

bool FieldText::hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool FieldText::hasFieldSeparator(const QString &text)
{
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('|'));
}
