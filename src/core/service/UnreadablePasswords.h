#pragma once

#include <QString>

class LoginCredentialsDao;
class PlaceService;

// The stored passwords that cannot be read (a key file missing, damaged or another one, or
// a damaged value): the start-up alert names every kind of them, and what an operation
// says when it refuses to go on without one.
class UnreadablePasswords
{
public:
    UnreadablePasswords() = delete;

    // Raises one alert, in the interface language, naming the pool presets, the login
    // credentials (a login table that cannot be read among them) and the administrator
    // account whose password cannot be read; none when every one reads. `logins` may be
    // null (no database).
    static void raiseAlert(const PlaceService &places, const LoginCredentialsDao *logins);

    // Why an operation is refused, in the interface language.
    static QString poolRefusal(const QString &presetName);
    static QString loginCredentialsRefusal();
    // The login table itself cannot be read.
    static QString loginTableRefusal();
};
