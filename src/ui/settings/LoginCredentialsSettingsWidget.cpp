/*
 * Builds a form over values that live in the controller: the text fields work on its user name and
 * password controllers, and the machine type is written back on each choice. That is why save()
 * hands over no values and only decides whether the fields must be checked first.
 */
#include "LoginCredentialsSettingsWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ComboChoice.h"

LoginCredentialsSettingsWidget::LoginCredentialsSettingsWidget(PcSettingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(16);

    auto *typeLabel = new QLabel(this);
    auto *type = new QComboBox(this);
    ComboChoice::follow(type);
    type->setObjectName(QStringLiteral("machineType"));
    type->setFixedWidth(350);
    for (const HiConstant::Option &option : HiConstant::machineTypeListTxt())
        type->addItem(TranslationBinding::tr(option.value), option.key);
    // findData() gives -1 for a key that is not in the list; max() turns that into 0, the first
    // entry.
    type->setCurrentIndex(std::max(0, type->findData(controller->loginCredentialsMachineType())));
    // activated comes only from a choice by the user, so setting the index above does not call the
    // controller. The item's key is passed, not its translated text.
    connect(type, &QComboBox::activated, this, [controller, type](int index) {
        controller->changeLoginCredentialsMachineTypeValue(type->itemData(index).toString());
    });
    TranslationBinding::bind(typeLabel, [typeLabel] {
        typeLabel->setText(TranslationBinding::tr(QStringLiteral(u"机器类型")));
    });
    layout->addWidget(typeLabel);
    layout->addWidget(type);

    m_username = new SettingTextField(&controller->usernameController(), QStringLiteral(u"用户名"), 1,
                                      &PcSettingController::validateCredentialField, this);
    m_username->setObjectName(QStringLiteral("username"));
    m_password = new SettingTextField(&controller->passwordController(), QStringLiteral(u"密码"), 1,
                                      &PcSettingController::validateCredentialField, this);
    m_password->setObjectName(QStringLiteral("password"));
    PasswordField::apply(m_password);
    layout->addWidget(m_username);
    layout->addWidget(m_password);

    auto *save = new QPushButton(this);
    save->setObjectName(QStringLiteral("save"));
    TranslationBinding::bind(save, [save] { save->setText(TranslationBinding::tr(QStringLiteral(u"保存"))); });
    connect(save, &QPushButton::clicked, this, &LoginCredentialsSettingsWidget::save);
    layout->addWidget(save, 0, Qt::AlignRight);
}

void LoginCredentialsSettingsWidget::save()
{
    // A type already listed only warns; the fields are checked after that.
    if (!m_controller->isLoginCredentialsTypeListed()) {
        // The user name's result is stored first so that both fields are always validated. With
        // both empty, a direct && or || chain would stop at the first and leave the second
        // unmarked.
        const bool username = m_username->validate();
        if (!m_password->validate() || !username)
            return;
    }
    // Also reached for a type already listed, without any field check, so that the controller can
    // give its warning.
    m_controller->doAddLoginCredentials();
}
