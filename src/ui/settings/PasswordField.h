#pragma once

#include <QString>

class SettingTextField;

// Makes a one-line settings field a password field: typed obscured, with a trailing
// button that shows or hides the text.
class PasswordField
{
public:
    PasswordField() = delete;

    static void apply(SettingTextField *field);
    // The fixed run shown for a stored password, whatever its length; nothing for none.
    static QString mask(const QString &password);
};
