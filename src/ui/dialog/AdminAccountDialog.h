#pragma once

#include "core/security/AdminAccount.h"

#include <functional>
#include <optional>

class QWidget;

// Asks the operator for the miners' administrator account: a small sheet with the user name
// and the password (typed obscured, with a show button), Cancel and Save. Save checks both
// fields first; `answer` gets the account on Save and nothing on Cancel, the close button or
// when `context` goes (the sheet goes with it), exactly once. It never waits in a nested event loop.
class AdminAccountDialog
{
public:
    AdminAccountDialog() = delete;

    static void open(QWidget *context, std::function<void(std::optional<AdminAccount>)> answer);
};
