#pragma once

#include "core/util/Result.h"

#include <QString>

// Protects stored passwords. On Windows the user's data-protection API; elsewhere a secret box
// under a random key kept in a file only the user may read, in the application-data folder.
// A protected value starts with a prefix; a value without it is an older plain value.
// Nothing here ever writes a password in the clear or logs one.
class SecretProtector
{
public:
    SecretProtector() = delete;

    // The protected form of the text; fails (logged) when no key can be had. The key is made
    // here, and only while no protected value is known to exist.
    static Result<QString> protect(const QString &plain);

    // The text of a protected value; an older plain value comes back unchanged. A damaged
    // value, or one protected under another key, is refused with a log line.
    static Result<QString> unprotect(const QString &stored);

    static bool isProtected(const QString &stored);

    // A store tells of a stored value it has not unprotected (yet), so a lost key file is
    // never replaced by a new key while that value exists.
    static void noteStoredValue(const QString &stored);

    // Where the key lives (not used on Windows).
    static QString keyFilePath();
};
