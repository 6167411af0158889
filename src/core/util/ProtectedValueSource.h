#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A store that may hold protected values (the preferences, the login table). Before a key
// is used to protect a value every living source is asked for the values it holds: a new key
// over stored values, or a key that opens none of them, would make each of them unreadable
// for good. A source is asked on the thread that protects a value, which is the stores' own
// (the UI thread).
class ProtectedValueSource
{
public:
    // What a source holds: its protected values, and whether some of it could not be read
    // (it may hold more then).
    struct Held
    {
        QStringList values;
        bool partlyUnread = false;
    };

    explicit ProtectedValueSource(std::function<Held()> heldValues);
    ~ProtectedValueSource();
    ProtectedValueSource(const ProtectedValueSource &) = delete;
    ProtectedValueSource &operator=(const ProtectedValueSource &) = delete;

    // True when any living source holds a protected value, or may.
    static bool anyHolds();
    // Every protected value the living sources hold, and whether some source could not be
    // read.
    static Held allHeld();
    // The mark every protected value starts with; it lives here so the stores below the
    // protector can recognise a protected value without needing the protector itself.
    static QString prefix();
    static bool containsProtected(const QString &text);
    // The protected values inside a text (a stored list holds them among other members).
    static QStringList protectedValuesIn(const QString &text);

private:
    std::function<Held()> m_heldValues;
};
