#pragma once

#include "core/util/Result.h"

#include <QString>

// Protects stored passwords. On Windows the user's data-protection API; elsewhere a secret box
// under a random key kept in a file only the user may read, in the application-data folder.
// A protected value starts with a prefix; a value without it is an older plain value, unless
// it is shaped as a protected value under another prefix.
// Nothing here ever writes a password in the clear or logs one.
class SecretProtector
{
public:
    SecretProtector() = delete;

    // The protected form of the text; fails (logged) when no key can be had. The key is made
    // here, and only while no protected value exists: none read this run and none held by
    // any ProtectedValueSource. A key file that opens none of the values held is treated as
    // a missing one: nothing is protected under it.
    static Result<QString> protect(const QString &plain);

    // The text of a protected value; an older plain value comes back unchanged. A damaged
    // value, one protected under another key, or one whose prefix is not the current one
    // ("sbox2:..."), is refused with a log line.
    static Result<QString> unprotect(const QString &stored);

    static bool isProtected(const QString &stored);
    // Whether a protected value appears anywhere in the text (a stored list holds them inside).
    static bool containsProtected(const QString &text);

    // Where the key lives (not used on Windows).
    static QString keyFilePath();
};
