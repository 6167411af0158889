#pragma once

#include "core/security/AdminAccount.h"

#include <QString>

#include <functional>
#include <optional>

// What a controller's view offers so that the operator can be asked for the administrator
// account: a small dialog with user name and password. `answer` gets what was typed, or
// nothing when the operator cancelled. It never waits in a nested event loop.
class AdminAccountView
{
public:
    virtual ~AdminAccountView() = default;

    virtual void askAdminAccount(std::function<void(std::optional<AdminAccount>)> answer) = 0;
};

// The one road to the administrator account for every operation that needs it.
class AdminAccountPrompt
{
public:
    AdminAccountPrompt() = delete;

    // Calls use(account) with the stored account; while none is stored, asks `view` once,
    // stores the answer protected and then calls use. Cancel (or no view) calls neither
    // callback. failed(message) is called when the stored password cannot be read (the
    // message then in the interface language) or the answer cannot be stored; the message
    // holds no secret. Callbacks may come after the caller is gone: guard them.
    static void withAccount(AdminAccountView *view, std::function<void(const AdminAccount &)> use,
                            std::function<void(const QString &message)> failed);
};
