/*
 * Keeps the order in a list and each key's list position in a hash, which set and clear must
 * change together.
 */
#include "KeyedTexts.h"

void KeyedTexts::set(const QString &key, const QString &text)
{
    const auto known = m_index.constFind(key);
    if (known != m_index.cend()) {
        m_entries[*known].value = text;
        return;
    }
    // The size before the append is the new entry's position.
    m_index.insert(key, m_entries.size());
    m_entries.append({key, text});
}

void KeyedTexts::clear()
{
    m_entries.clear();
    m_index.clear();
}

QString KeyedTexts::value(const QString &key) const
{
    const auto known = m_index.constFind(key);
    return known != m_index.cend() ? m_entries.at(*known).value : QString();
}
