/*
 * Reads and writes single preferences through one HiCache, turning stored text into typed values
 * and back. A getter asks the cache for its type and, except for the theme, falls back to the text
 * in the defaults table when nothing usable comes back. A setter writes first and passes the
 * result through announced(), which emits changed() only on success. Reads before the store opens
 * therefore give defaults, and writes then fail without a signal.
 */
#include "Preferences.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/util/DecimalText.h"

#include <QHash>

namespace {

// What each preference reads as while it is absent, in its stored form.
const QHash<QString, QString> &defaults()
{
    static const QHash<QString, QString> table{
        {PrefKeys::i18nKey, QString()},
        {PrefKeys::tempUnitKey, QStringLiteral("1")},
        {PrefKeys::themeModeKey, QStringLiteral("system")},
        {PrefKeys::enableLoopKey, QStringLiteral("false")},
        {PrefKeys::autoScanIntervalKey, QStringLiteral("5")},
        {PrefKeys::threadCountIntervalKey, QStringLiteral("30")},
        {PrefKeys::threadDelayIntervalKey, QStringLiteral("0.2")},
    };
    return table;
}

} // namespace

Preferences::Preferences(HiCache &cache)
    : m_cache(cache)
{
}

Preferences &Preferences::instance()
{
    return of(HiCache::getInstance());
}

Preferences &Preferences::of(HiCache &cache)
{
    return cache.preferences();
}

QString Preferences::defaultText(const QString &key)
{
    // A key missing from the table gives an empty text, the same as the language's entry.
    return defaults().value(key);
}

QString Preferences::themeModeText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        // System shares the final return, so a value outside the enum also becomes "system".
        break;
    }
    return QStringLiteral("system");
}

std::optional<Preferences::ThemeMode> Preferences::parseThemeMode(const QString &text)
{
    // Comparing with themeModeText() keeps both directions in step. The match is exact: "dark"
    // gives Dark, while "Dark" or an empty text gives none.
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark, ThemeMode::System}) {
        if (text == themeModeText(mode))
            return mode;
    }
    return std::nullopt;
}

bool Preferences::contains(const QString &key) const
{
    return m_cache.contains(key);
}

int Preferences::readInt(const QString &key) const
{
    // Text that is no integer counts as absent: "abc" under the thread count key reads as 30. A
    // key without a default gives 0, since the empty text converts to 0.
    return m_cache.get<int>(key).value_or(defaultText(key).toInt());
}

Result<void> Preferences::announced(const QString &key, Result<void> written)
{
    // The write ran while the arguments were evaluated, so a slot reading the preference back
    // already gets the new value.
    if (written)
        emit changed(key);
    return written;
}

QString Preferences::language() const
{
    return m_cache.get<QString>(PrefKeys::i18nKey).value_or(defaultText(PrefKeys::i18nKey));
}

Result<void> Preferences::setLanguage(const QString &code)
{
    return announced(PrefKeys::i18nKey,
                     code.isEmpty() ? m_cache.remove(PrefKeys::i18nKey) : m_cache.setString(PrefKeys::i18nKey, code));
}

Preferences::TempUnit Preferences::tempUnit() const
{
    // A stored 3 reads as Celsius, and so does "abc", through the default 1.
    return readInt(PrefKeys::tempUnitKey) == int(TempUnit::Fahrenheit) ? TempUnit::Fahrenheit : TempUnit::Celsius;
}

Result<void> Preferences::setTempUnit(TempUnit unit)
{
    return announced(PrefKeys::tempUnitKey, m_cache.setInt(PrefKeys::tempUnitKey, int(unit)));
}

std::optional<Preferences::ThemeMode> Preferences::themeMode() const
{
    const std::optional<QString> text = m_cache.get<QString>(PrefKeys::themeModeKey);
    // The table's "system" is not used here, so callers can tell no readable choice from a stored
    // System.
    return text ? parseThemeMode(*text) : std::nullopt;
}

Result<void> Preferences::setThemeMode(ThemeMode mode)
{
    return announced(PrefKeys::themeModeKey, m_cache.setString(PrefKeys::themeModeKey, themeModeText(mode)));
}

bool Preferences::scanLoop() const
{
    return m_cache.get<bool>(PrefKeys::enableLoopKey).value_or(defaultText(PrefKeys::enableLoopKey) == u"true");
}

Result<void> Preferences::setScanLoop(bool enable)
{
    return announced(PrefKeys::enableLoopKey, m_cache.setBool(PrefKeys::enableLoopKey, enable));
}

int Preferences::autoScanInterval() const
{
    // Only an absent or non-integer value gives 5; a stored 0 or negative number is returned as it
    // stands.
    return readInt(PrefKeys::autoScanIntervalKey);
}

Result<void> Preferences::setAutoScanInterval(int minutes)
{
    return announced(PrefKeys::autoScanIntervalKey, m_cache.setInt(PrefKeys::autoScanIntervalKey, minutes));
}

int Preferences::threadCount() const
{
    return readInt(PrefKeys::threadCountIntervalKey);
}

Result<void> Preferences::setThreadCount(int count)
{
    return announced(PrefKeys::threadCountIntervalKey, m_cache.setInt(PrefKeys::threadCountIntervalKey, count));
}

double Preferences::threadDelay() const
{
    const std::optional<QString> text = m_cache.get<QString>(PrefKeys::threadDelayIntervalKey);
    const std::optional<double> seconds = text ? DecimalText::read(*text) : std::nullopt;
    // Zero is a valid delay; negative or unreadable text falls through to the default, 0.2.
    if (seconds && *seconds >= 0)
        return *seconds;
    return DecimalText::read(defaultText(PrefKeys::threadDelayIntervalKey)).value_or(0);
}

Result<void> Preferences::setThreadDelay(double seconds)
{
    return announced(PrefKeys::threadDelayIntervalKey,
                     m_cache.setString(PrefKeys::threadDelayIntervalKey, DecimalText::withFraction(seconds)));
}
