#pragma once

class QVBoxLayout;
class QWidget;
class SettingTextField;
class TextFieldController;

// The two fields of the miners' administrator account, alike wherever it is typed (the
// fleet's prompt and the login credentials panel): the user name ("adminUser") and the
// password ("adminPassword", obscured, with a show button), each checked as a field of the
// pool commands that carry it.
class AdminAccountFields
{
public:
    AdminAccountFields(TextFieldController *user, TextFieldController *password, QVBoxLayout *layout,
                       QWidget *parent);

    // Shows each field's message; true when both may be saved.
    bool validate() const;

private:
    SettingTextField *m_user;
    SettingTextField *m_password;
};
