#include "LoginCredentialsSetting.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "ui/settings/LoginCredentialsSettingsSheetPage.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/SettingTable.h"

LoginCredentialsSetting::LoginCredentialsSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, QStringLiteral("login_credentials_setting"), parent)
{
    rebuild();
}

void LoginCredentialsSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"登陆设定描述"));

    auto *add = addButton(QStringLiteral("addLoginCredentials"));
    connect(add, &QPushButton::clicked, this,
            [this] { LoginCredentialsSettingsSheetPage::open(this, controller()); });
    content->addWidget(add, 0, Qt::AlignLeft);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);

    const QList<LoginCredentialsModel> rows = controller()->loginCredentialsList();
    QTableWidget *table = SettingTable::make(
        {QStringLiteral(u"机器类型"), QStringLiteral(u"用户名"), QStringLiteral(u"密码"), QStringLiteral(u"操作")},
        int(rows.size()), this, {1, 1, 1, 1});
    table->setObjectName(QStringLiteral("loginCredentialsTable"));
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < rows.size(); ++row) {
        const LoginCredentialsModel &entry = rows.at(row);
        const QString type = entry.machineType.value_or(QString());
        QString label;
        for (const HiConstant::Option &option : HiConstant::machineTypeListTxt()) {
            if (!type.isEmpty() && option.key == type)
                label = translated(option.value);
        }
        SettingTable::setText(table, row, 0, label);
        SettingTable::setText(table, row, 1, entry.username.value_or(QString()));
        // The password is never shown, nor carried as a tooltip.
        table->setItem(row, 2, new QTableWidgetItem(PasswordField::mask(entry.password.value_or(QString()))));
        QToolButton *remove = SettingTable::deleteButton(QStringLiteral("deleteLoginCredentials"), table);
        connect(remove, &QToolButton::clicked, this, [this, type] { controller()->doDelLoginCredentials(type); });
        table->setCellWidget(row, 3, remove);
    }
    content->addWidget(table, 1);
}
