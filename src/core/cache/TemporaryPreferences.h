#pragma once

#include "core/cache/HiCache.h"
#include "core/cache/Preferences.h"

#include <QTemporaryDir>

// Preferences on a store of their own in a temporary folder, removed with the object: for
// tests and tools that must leave the program's preferences alone.
class TemporaryPreferences
{
public:
    TemporaryPreferences();

    // False when the folder or its store could not be made; reads then give the defaults.
    bool isOpen() const { return m_cache.isOpen(); }
    HiCache &cache() { return m_cache; }
    Preferences &preferences() { return Preferences::of(m_cache); }

private:
    QTemporaryDir m_dir;
    HiCache m_cache;
};
