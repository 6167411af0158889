#pragma once

#include "core/util/Result.h"

#include <QObject>
#include <QString>

#include <optional>

class HiCache;

// Typed reads and writes of the simple preferences the screens and services share (language,
// temperature unit, theme, the scan settings), over one HiCache and the keys of PrefKeys.
// A value that is absent or cannot be read gives the key's default from one table. Every
// stored write announces its key through changed(), so readers follow a change instead of
// being told by whoever made it; a failed write announces nothing. UI thread only.
class Preferences : public QObject
{
    Q_OBJECT

public:
    enum class TempUnit { Celsius = 1, Fahrenheit = 2 };
    enum class ThemeMode { Light, Dark, System };

    // The facade over the program's store (HiCache::getInstance()).
    static Preferences &instance();
    // The facade over `cache`: one per store, made at its first use and kept with the store.
    static Preferences &of(HiCache &cache);

    // The stored text of a key while it is absent or unreadable; empty for a key that has
    // no default (the language: none chosen).
    static QString defaultText(const QString &key);
    static QString themeModeText(ThemeMode mode);
    static std::optional<ThemeMode> parseThemeMode(const QString &text);

    HiCache &cache() const { return m_cache; }
    bool contains(const QString &key) const;

    // "zh" or "en"; empty while none has been chosen. Setting the empty text removes it.
    QString language() const;
    Result<void> setLanguage(const QString &code);

    // The one rule for every screen: a stored 2 is Fahrenheit, anything else Celsius.
    TempUnit tempUnit() const;
    Result<void> setTempUnit(TempUnit unit);

    // None while nothing (or nothing readable) is saved: the theme then follows the system.
    std::optional<ThemeMode> themeMode() const;
    Result<void> setThemeMode(ThemeMode mode);

    bool scanLoop() const;
    Result<void> setScanLoop(bool enable);
    int autoScanInterval() const;
    Result<void> setAutoScanInterval(int minutes);
    int threadCount() const;
    Result<void> setThreadCount(int count);
    // Seconds between requests; stored as text with a fraction ("0.2", "1.0").
    double threadDelay() const;
    Result<void> setThreadDelay(double seconds);

signals:
    void changed(const QString &key);

private:
    explicit Preferences(HiCache &cache);
    friend class HiCache;

    int readInt(const QString &key) const;
    Result<void> announced(const QString &key, Result<void> written);

    HiCache &m_cache;
};
