#pragma once

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/model/NetworkSegment.h"

// The IP segments of the farms, keyed by farm identifier. Keeps the order in which the
// farms were added (the JSON member order of the stored document).
class NetworkSegmentMap
{
public:
    using Entry = std::pair<QString, NetworkSegment>;

    bool contains(const QString &placeId) const;
    // The group of that farm, or null.
    const NetworkSegment *find(const QString &placeId) const;
    NetworkSegment *find(const QString &placeId);
    // Replaces the farm's group in place, or appends it.
    void insert(const QString &placeId, NetworkSegment group);
    // False when the farm had no group.
    bool remove(const QString &placeId);

    QStringList keys() const;
    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const NetworkSegmentMap &other) const = default;

private:
    QList<Entry> m_entries;
};
