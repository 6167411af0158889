#pragma once

#include <QString>

#include <functional>

// A store that may hold protected values (the preferences, the login table). Before a new
// key is made every living source is asked whether it holds one: a new key over stored
// values would make each of them unreadable for good. A source is asked on the thread that
// protects a value, which is the stores' own (the UI thread).
class ProtectedValueSource
{
public:
    explicit ProtectedValueSource(std::function<bool()> holdsProtectedValue);
    ~ProtectedValueSource();
    ProtectedValueSource(const ProtectedValueSource &) = delete;
    ProtectedValueSource &operator=(const ProtectedValueSource &) = delete;

    // True when any living source holds a protected value.
    static bool anyHolds();
    // The mark every protected value starts with; it lives here so the stores below the
    // protector can recognise a protected value without needing the protector itself.
    static QString prefix();
    static bool containsProtected(const QString &text);

private:
    std::function<bool()> m_holdsProtectedValue;
};
