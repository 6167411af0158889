/*
 * Checks Preferences, the layer that turns the raw texts of a HiCache into typed settings and
 * back. Reading goes from stored text to a checked value, with a default for what is absent or
 * makes no sense; writing goes through the store and then announces the key with changed(). The
 * tests work on a TemporaryPreferences and reach both ends of that path: cache() for the raw text
 * and preferences() for the typed value. Preferences::of() serves to look at another store, one
 * reopened on the same file or one left closed.
 */
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/cache/Preferences.h"
#include "core/cache/TemporaryPreferences.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using TempUnit = Preferences::TempUnit;
using ThemeMode = Preferences::ThemeMode;
using Write = std::function<Result<void>(Preferences &)>;
// Lets a Write travel in a test data table, since addColumn() and QFETCH pass values around by
// their metatype.
Q_DECLARE_METATYPE(Write)

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void anEmptyStoreReadsTheDefaults()
    {
        TemporaryPreferences temporary;
        QVERIFY(temporary.isOpen());
        const Preferences &prefs = temporary.preferences();
        QCOMPARE(prefs.language(), QString());
        QCOMPARE(prefs.tempUnit(), TempUnit::Celsius);
        // No stored theme reads as an empty optional, although the default text for the same key
        // is "system".
        QCOMPARE(prefs.themeMode(), std::nullopt);
        QCOMPARE(prefs.scanLoop(), false);
        QCOMPARE(prefs.autoScanInterval(), 5);
        QCOMPARE(prefs.threadCount(), 30);
        QCOMPARE(prefs.threadDelay(), 0.2);
        // defaultText() gives the default in its stored, textual form, next to the number 0.2 that
        // threadDelay() returns.
        QCOMPARE(Preferences::defaultText(PrefKeys::threadDelayIntervalKey), QStringLiteral("0.2"));
        QCOMPARE(Preferences::defaultText(PrefKeys::themeModeKey), QStringLiteral("system"));
        // Reading the defaults above must not have stored them.
        QVERIFY(!prefs.contains(PrefKeys::tempUnitKey));
    }

    // Unreadable stored values read as the default, as an absent one does.
    void unreadableValuesReadTheDefaults()
    {
        TemporaryPreferences temporary;
        HiCache &cache = temporary.cache();
        // The texts go in through the store because the typed setters take numbers, booleans and
        // enum values. They are wrong in different ways: "often" is no number, "3.5" is not a
        // whole one, and "-1.0" is a proper number but negative, so for the delay it is the sign
        // that leads back to 0.2.
        QVERIFY(cache.setString(PrefKeys::autoScanIntervalKey, QStringLiteral("often")));
        QVERIFY(cache.setString(PrefKeys::threadCountIntervalKey, QStringLiteral("3.5")));
        QVERIFY(cache.setString(PrefKeys::threadDelayIntervalKey, QStringLiteral("-1.0")));
        QVERIFY(cache.setString(PrefKeys::enableLoopKey, QStringLiteral("yes")));
        QVERIFY(cache.setString(PrefKeys::themeModeKey, QStringLiteral("purple")));
        const Preferences &prefs = temporary.preferences();
        QCOMPARE(prefs.autoScanInterval(), 5);
        QCOMPARE(prefs.threadCount(), 30);
        QCOMPARE(prefs.threadDelay(), 0.2);
        QCOMPARE(prefs.scanLoop(), false);
        QCOMPARE(prefs.themeMode(), std::nullopt);
        // contains() tells whether something is stored, not whether it can be used: "purple" reads
        // as no theme and still counts as present.
        QVERIFY(prefs.contains(PrefKeys::themeModeKey));
    }

    // Written values read back, also from a store opened anew on the same file, and are
    // kept in the forms files of earlier runs hold.
    void valuesRoundTripInTheirStoredForms()
    {
        TemporaryPreferences temporary;
        Preferences &prefs = temporary.preferences();
        QVERIFY(prefs.setLanguage(QStringLiteral("zh")));
        QVERIFY(prefs.setTempUnit(TempUnit::Fahrenheit));
        QVERIFY(prefs.setThemeMode(ThemeMode::Dark));
        QVERIFY(prefs.setScanLoop(true));
        QVERIFY(prefs.setAutoScanInterval(20));
        QVERIFY(prefs.setThreadCount(100));
        // Given as a whole number to show that the stored text still gets a decimal, "1.0", as
        // checked below.
        QVERIFY(prefs.setThreadDelay(1));

        // The first store is still alive here, so this one finds the values because the setters
        // have already saved them, not because a destructor did.
        HiCache reopened(temporary.cache().fileName());
        QVERIFY(reopened.init());
        const Preferences &again = Preferences::of(reopened);
        QCOMPARE(again.language(), QStringLiteral("zh"));
        QCOMPARE(again.tempUnit(), TempUnit::Fahrenheit);
        QCOMPARE(again.themeMode(), ThemeMode::Dark);
        QCOMPARE(again.scanLoop(), true);
        QCOMPARE(again.autoScanInterval(), 20);
        QCOMPARE(again.threadCount(), 100);
        QCOMPARE(again.threadDelay(), 1.0);

        // Reads the same keys as plain text, past Preferences, to pin the stored forms: Fahrenheit
        // is "2", the dark theme "dark", the loop "true". A changed form could still pass the
        // typed checks above, yet old files would no longer be understood.
        QCOMPARE(reopened.get<QString>(PrefKeys::i18nKey), QStringLiteral("zh"));
        QCOMPARE(reopened.get<QString>(PrefKeys::tempUnitKey), QStringLiteral("2"));
        QCOMPARE(reopened.get<QString>(PrefKeys::themeModeKey), QStringLiteral("dark"));
        QCOMPARE(reopened.get<QString>(PrefKeys::enableLoopKey), QStringLiteral("true"));
        QCOMPARE(reopened.get<QString>(PrefKeys::threadDelayIntervalKey), QStringLiteral("1.0"));

        // The empty language removes the choice: the next start follows English.
        QVERIFY(prefs.setLanguage(QString()));
        QVERIFY(!temporary.cache().get<QString>(PrefKeys::i18nKey));
    }

    void eachStoredWriteAnnouncesItsKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Write>("write");
        // The lambdas take the Preferences as an argument instead of capturing one, because the
        // test runs the same write against two stores.
        QTest::newRow("language") << PrefKeys::i18nKey << Write([](Preferences &p) { return p.setLanguage(QStringLiteral("en")); });
        // Setting the empty language removes a key that the fresh store does not hold, and that
        // must be announced as well.
        QTest::newRow("no language") << PrefKeys::i18nKey << Write([](Preferences &p) { return p.setLanguage(QString()); });
        // Celsius is what an empty store reads anyway, so the signal follows the write and not a
        // change of the value read.
        QTest::newRow("temperature unit") << PrefKeys::tempUnitKey << Write([](Preferences &p) { return p.setTempUnit(TempUnit::Celsius); });
        QTest::newRow("theme") << PrefKeys::themeModeKey << Write([](Preferences &p) { return p.setThemeMode(ThemeMode::Light); });
        QTest::newRow("scan loop") << PrefKeys::enableLoopKey << Write([](Preferences &p) { return p.setScanLoop(true); });
        QTest::newRow("scan interval") << PrefKeys::autoScanIntervalKey << Write([](Preferences &p) { return p.setAutoScanInterval(10); });
        QTest::newRow("thread count") << PrefKeys::threadCountIntervalKey << Write([](Preferences &p) { return p.setThreadCount(8); });
        QTest::newRow("thread delay") << PrefKeys::threadDelayIntervalKey << Write([](Preferences &p) { return p.setThreadDelay(0.5); });
    }

    void eachStoredWriteAnnouncesItsKey()
    {
        QFETCH(QString, key);
        QFETCH(Write, write);
        TemporaryPreferences temporary;
        QSignalSpy changes(&temporary.preferences(), &Preferences::changed);
        QVERIFY(write(temporary.preferences()));
        // Exactly one signal per write. The spy keeps a list of arguments for each signal, so the
        // double constFirst() is the first argument of the first one: the key.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.constFirst().constFirst().toString(), key);

        // A write the store refuses (here: not open) leaves the value and tells no one.
        HiCache closed(temporary.cache().fileName());
        // init() is not called on this store, so it stays closed and refuses the write. The spy is
        // attached beforehand to catch a signal sent in spite of that.
        QSignalSpy none(&Preferences::of(closed), &Preferences::changed);
        QVERIFY(!write(Preferences::of(closed)));
        QCOMPARE(none.size(), 0);
    }

    // Every screen reads the unit by this one rule.
    void onlyAStoredTwoIsFahrenheit_data()
    {
        // An optional text keeps two cases apart that a plain QString would blur: a key that is
        // absent and a key stored with empty text.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<TempUnit>("unit");
        QTest::newRow("absent") << std::optional<QString>() << TempUnit::Celsius;
        QTest::newRow("1") << std::optional<QString>(QStringLiteral("1")) << TempUnit::Celsius;
        QTest::newRow("2") << std::optional<QString>(QStringLiteral("2")) << TempUnit::Fahrenheit;
        QTest::newRow("0") << std::optional<QString>(QStringLiteral("0")) << TempUnit::Celsius;
        QTest::newRow("3") << std::optional<QString>(QStringLiteral("3")) << TempUnit::Celsius;
        QTest::newRow("-2") << std::optional<QString>(QStringLiteral("-2")) << TempUnit::Celsius;
        // Equal to 2 as a number, but the rule wants the whole number written as such, so this
        // reads as Celsius.
        QTest::newRow("2.0") << std::optional<QString>(QStringLiteral("2.0")) << TempUnit::Celsius;
        QTest::newRow("text") << std::optional<QString>(QStringLiteral(u"°F")) << TempUnit::Celsius;
        QTest::newRow("empty") << std::optional<QString>(QString()) << TempUnit::Celsius;
    }

    void onlyAStoredTwoIsFahrenheit()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(TempUnit, unit);
        TemporaryPreferences temporary;
        // For the "absent" row nothing is written, so the key is really missing when the unit is
        // read.
        if (stored)
            QVERIFY(temporary.cache().setString(PrefKeys::tempUnitKey, *stored));
        QCOMPARE(temporary.preferences().tempUnit(), unit);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "TestPreferences.moc"
