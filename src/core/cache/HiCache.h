#pragma once

#include "core/util/ProtectedValueSource.h"
#include "core/util/Result.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Preferences;
class QSettings;
class QVariant;

// The program's preferences: one INI store, read into memory when opened, written back
// after every change. Used on the UI thread only.
//
// The INI file keeps every value as text, so the typed reads interpret the text: an
// integer or a boolean written by setInt/setBool reads back as its digits or as
// "true"/"false" through get<QString>(), and a text reads as a one-element list through
// get<QStringList>(). A value that does not fit the asked type (text read as an integer,
// a list of several texts read as one text) is logged and reads as nothing.
class HiCache
{
public:
    // Opens the program's store (once) and keeps the instance for the whole run. Fails
    // when the store cannot be read.
    static Result<HiCache *> preInit();

    // The program's instance. Made here only when preInit() has not run; its store then
    // opens on the next turn of the event loop and reads yield nothing until then.
    static HiCache &getInstance();

    // A store on a file of its own, not yet open (for tests and tools).
    explicit HiCache(QString fileName);
    ~HiCache();
    HiCache(const HiCache &) = delete;
    HiCache &operator=(const HiCache &) = delete;

    // Opens the store when it is not open yet.
    Result<void> init();
    bool isOpen() const;
    QString fileName() const;
    // The typed facade over this store, made at its first use.
    Preferences &preferences();

    // Whether the key holds a value (of any type).
    bool contains(const QString &key) const;

    // The stored value as T (QString, int, bool or QStringList); nothing when the key is
    // absent, the store is not open, or the value is of another type.
    template<typename T>
    std::optional<T> get(const QString &key) const;

    // The key's value as the file holds it, whatever type it reads as (a list joined by ","):
    // what is kept aside when a value cannot be read. Empty when the key is absent.
    QString rawText(const QString &key) const;

    // Each writes the file at once and fails when it cannot (a read-only file, a full disk)
    // or when the store is not open. A failed write leaves the key as the file has it, so
    // what is read equals what is stored, and does not touch later writes: each is judged on
    // its own. The first failure of a run is raised to the operator.
    Result<void> setString(const QString &key, const QString &value);
    Result<void> setInt(const QString &key, int value);
    Result<void> setBool(const QString &key, bool value);
    Result<void> setStringList(const QString &key, const QStringList &value);
    Result<void> remove(const QString &key);

private:
    HiCache();
    std::unique_ptr<QSettings> openSettings() const;
    // Absent `value`: remove the key.
    Result<void> write(const QString &key, const std::optional<QVariant> &value);
    void typeError(const QString &key, const char *typeName) const;
    // The protected passwords the values hold (the administrator's, a pool list's, a backup
    // of one), so that no key is used that would orphan them.
    ProtectedValueSource::Held heldProtectedValues() const;

    QString m_fileName; // empty: the program's own store
    std::unique_ptr<QSettings> m_prefs;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ProtectedValueSource> m_protectedValues;
};

template<>
std::optional<QString> HiCache::get<QString>(const QString &key) const;
template<>
std::optional<int> HiCache::get<int>(const QString &key) const;
template<>
std::optional<bool> HiCache::get<bool>(const QString &key) const;
template<>
std::optional<QStringList> HiCache::get<QStringList>(const QString &key) const;
