#pragma once

#include "core/util/ProtectedValueSource.h"

#include <QString>

// A stored text whose protected value has one character of its sealed bytes changed: still a
// protected value, no longer one that opens under any key.
inline QString damagedSecret(const QString &stored)
{
    const QString prefix = ProtectedValueSource::prefix();
    const qsizetype at = stored.indexOf(prefix) + prefix.size() + 20;
    QString text = stored;
    text[at] = text.at(at) == u'A' ? u'B' : u'A';
    return text;
}
