/*
 * Keeps farm groups in a plain list searched from the front, so lookups take time proportional to
 * the number of farms but the order of adding survives. Keys stay unique because insert() looks
 * for the farm before appending.
 */
#include "core/model/NetworkSegmentMap.h"

bool NetworkSegmentMap::contains(const QString &placeId) const
{
    return find(placeId) != nullptr;
}

const NetworkSegment *NetworkSegmentMap::find(const QString &placeId) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == placeId)
            return &entry.second;
    }
    return nullptr;
}

// The pointer leads into the list itself, so edits through it change the stored group. Don't keep
// it across an insert() or remove(), which may move the entries.
NetworkSegment *NetworkSegmentMap::find(const QString &placeId)
{
    for (Entry &entry : m_entries) {
        if (entry.first == placeId)
            return &entry.second;
    }
    return nullptr;
}

void NetworkSegmentMap::insert(const QString &placeId, NetworkSegment group)
{
    if (NetworkSegment *existing = find(placeId)) {
        *existing = std::move(group);
        return;
    }
    m_entries.append({placeId, std::move(group)});
}

bool NetworkSegmentMap::remove(const QString &placeId)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == placeId) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList NetworkSegmentMap::keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        keys.append(entry.first);
    return keys;
}
