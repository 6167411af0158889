#pragma once

#include "core/model/KeyValueModel.h"

#include <QHash>
#include <QList>
#include <QString>

// A text per key in the order in which the keys first came; a later text for a key
// replaces the earlier one in its place.
class KeyedTexts
{
public:
    void set(const QString &key, const QString &text);
    void clear();
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<KeyValueModel<QString>> &entries() const { return m_entries; }
    QString value(const QString &key) const;

private:
    QList<KeyValueModel<QString>> m_entries;
    QHash<QString, qsizetype> m_index;
};
