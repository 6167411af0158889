#pragma once

#include "core/util/Result.h"

#include <QString>

#include <optional>

// The miners' administrator account: pool commands carry it and the web login signs in
// with it. Two preferences, the password stored protected; nothing is built in, so until the
// operator gives it there is none.
struct AdminAccount
{
    QString user;
    QString password; // never logged, printed or shown

    // Both parts are given and neither holds "," or "|", which would shift the fields of
    // the commands that carry them, nor a control character, which would split or cut them.
    static bool isUsableField(const QString &text);
    bool isUsable() const { return isUsableField(user) && isUsableField(password); }
};

// What the settings show of the stored account; never the password itself.
struct AdminAccountSummary
{
    enum class Password
    {
        None,
        Stored,
        Unreadable,
    };

    QString user;
    Password password = Password::None;
};

class AdminAccountStore
{
public:
    AdminAccountStore() = delete;

    // The stored user name and whether its password is there and can be read.
    static AdminAccountSummary summary();

    // The stored account; none while it is unset. An error when the stored password cannot
    // be read (it is then left as it is).
    static Result<std::optional<AdminAccount>> load();
    // Stores the account, the password protected; an error when it is not usable, cannot be
    // protected or is not kept by the preferences. Nothing is ever written in the clear.
    static Result<void> save(const AdminAccount &account);
};
