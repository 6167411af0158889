/*
 * Creates the user name and password fields over text controllers supplied by the caller and puts
 * them into the caller's layout. The widgets belong to the given parent, so this object holds
 * plain pointers and must not be used after that parent is gone.
 */
#include "AdminAccountFields.h"

#include "settings/PcSettingController.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/SettingTextField.h"

#include <QVBoxLayout>

AdminAccountFields::AdminAccountFields(TextFieldController *user, TextFieldController *password, QVBoxLayout *layout,
                                       QWidget *parent)
    : m_user(new SettingTextField(user, QStringLiteral(u"用户名"), 1, &PcSettingController::validatePoolField, parent))
    , m_password(new SettingTextField(password, QStringLiteral(u"密码"), 1, &PcSettingController::validatePoolField,
                                      parent))
{
    m_user->setObjectName(QStringLiteral("adminUser"));
    m_password->setObjectName(QStringLiteral("adminPassword"));
    PasswordField::apply(m_password);
    layout->addWidget(m_user);
    layout->addWidget(m_password);
}

bool AdminAccountFields::validate() const
{
    // The user name is checked first and its result kept, so that && cannot skip the password's
    // check: with both wrong, both messages appear.
    const bool user = m_user->validate();
    return m_password->validate() && user;
}
