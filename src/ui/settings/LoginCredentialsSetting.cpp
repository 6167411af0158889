#include "LoginCredentialsSetting.h"

#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "settings/SettingListModel.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/LoginCredentialsSettingsSheetPage.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/SettingTable.h"

LoginCredentialsSetting::LoginCredentialsSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::loginCredentialsSetting, parent)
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

    addDivider(content);

    const QList<LoginCredentialsModel> rows = controller()->loginCredentialsList();
    // The password is never shown, nor carried as a tooltip.
    SettingListModel model({{QStringLiteral(u"机器类型")},
                            {QStringLiteral(u"用户名")},
                            {QStringLiteral(u"密码"), false},
                            {QStringLiteral(u"操作")}});
    model.setRows(rows, [](const LoginCredentialsModel &entry) {
        const QString type = entry.machineType.value_or(QString());
        QString label;
        for (const HiConstant::Option &option : HiConstant::machineTypeListTxt()) {
            if (!type.isEmpty() && option.key == type)
                label = translated(option.value);
        }
        return QStringList{label, entry.username.value_or(QString()),
                           PasswordField::mask(entry.password.value_or(QString()))};
    });
    QTableWidget *table = SettingTable::make(model, this, {1, 1, 1, 1});
    table->setObjectName(QStringLiteral("loginCredentialsTable"));
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < rows.size(); ++row) {
        const QString type = rows.at(row).machineType.value_or(QString());
        QToolButton *remove = SettingTable::deleteButton(QStringLiteral("deleteLoginCredentials"), table);
        connect(remove, &QToolButton::clicked, this, [this, type] { controller()->doDelLoginCredentials(type); });
        table->setCellWidget(row, 3, remove);
    }
    content->addWidget(table, 1);
}
