/*
 * Fills the panel from what the controller holds at that moment: first the stored logins, then the
 * administrator account. Both tables are plain snapshots with buttons placed over their last
 * column, and nothing is edited in place. A press either calls the controller or opens a sheet
 * that works on the same controller. Passwords reach the tables only as a fixed mask or a status
 * text.
 */
#include "LoginCredentialsSetting.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/constant/HiConstant.h"
#include "core/i18n/Translator.h"
#include "settings/PcSettingController.h"
#include "settings/SettingListModel.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/AdminAccountSheetPage.h"
#include "ui/settings/LoginCredentialsSettingsSheetPage.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/SettingTable.h"

namespace {

// The tables do not scroll: each is as tall as its header and `rows` rows.
void fitRows(QTableWidget *table, int rows)
{
    // With the scroll bar off, a row beyond `rows` would be out of reach, so callers must pass at
    // least the real row count. The frame counts twice, for top and bottom: a 30 pixel header, two
    // 40 pixel rows and a 1 pixel frame give 112.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height()
                          + rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
}

} // namespace

LoginCredentialsSetting::LoginCredentialsSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::loginCredentialsSetting, parent)
{
    // The first fill starts here and not in the base constructor, where a virtual build() would
    // not yet reach this class.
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

    // The list is held in a local so that the table rows and the delete buttons below are made
    // from the same entries in the same order.
    const QList<LoginCredentialsModel> rows = controller()->loginCredentialsList();
    // The password is never shown, nor carried as a tooltip.
    SettingListModel model({{QStringLiteral(u"机器类型")},
                            {QStringLiteral(u"用户名")},
                            {QStringLiteral(u"密码"), false},
                            {QStringLiteral(u"操作")}});
    // Supplies three texts for four columns; the last column gets its button further down. The
    // type is stored as a key and shown as the translated name of the matching option. A missing
    // or unknown key leaves the label empty, but the row still appears and can be deleted.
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
    // Room for both machine types, the most the panel adds.
    fitRows(table, std::max<int>(2, int(rows.size())));
    for (int row = 0; row < rows.size(); ++row) {
        const QString type = rows.at(row).machineType.value_or(QString());
        QToolButton *remove = SettingTable::deleteButton(QStringLiteral("deleteLoginCredentials"), table);
        // The button keeps the machine type itself, not the row number, so it names the same entry
        // whatever happens to the row order. An entry without a type passes an empty string.
        connect(remove, &QToolButton::clicked, this, [this, type] { controller()->doDelLoginCredentials(type); });
        table->setCellWidget(row, 3, remove);
    }
    content->addWidget(table);

    addDivider(content);
    // Called from build(), so the account section is made anew together with the credentials
    // table.
    addAdminAccount(content);
    content->addStretch(1);
}

void LoginCredentialsSetting::addAdminAccount(QVBoxLayout *content)
{
    // No translation key fits these: they follow the interface language.
    const Translator &texts = Translator::instance();
    auto *title = new QLabel(texts.inLanguage(QStringLiteral(u"矿机管理员账户"), QStringLiteral("Miner administrator account")));
    title->setObjectName(QStringLiteral("adminAccountTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    content->addWidget(title);
    auto *hint = new QLabel(texts.inLanguage(QStringLiteral(u"矿池指令和浏览器登录使用此账户; 密码加密保存在本机。"),
                                             QStringLiteral("Pool commands and the browser login use this account; "
                                                            "its password is stored protected on this computer.")));
    hint->setObjectName(QStringLiteral("adminAccountHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    content->addWidget(hint);

    // The summary gives the password as a state, not as text, so each state is turned into
    // something to show.
    const AdminAccountSummary account = controller()->adminAccountSummary();
    QString password;
    switch (account.password) {
    case AdminAccountSummary::Password::None:
        password = texts.inLanguage(QStringLiteral(u"未设置"), QStringLiteral("Not set"));
        break;
    case AdminAccountSummary::Password::Stored:
        // mask() looks only at whether its argument is empty; the one-character argument stands in
        // for the stored password and gives the same run as any other.
        password = PasswordField::mask(QStringLiteral("*"));
        break;
    case AdminAccountSummary::Password::Unreadable:
        password = texts.inLanguage(QStringLiteral(u"无法读取, 请重新输入"), QStringLiteral("Cannot be read; enter it again"));
        break;
    }
    // Like the rows above: the password is never shown, nor carried as a tooltip.
    SettingListModel model({{QStringLiteral(u"用户名")}, {QStringLiteral(u"密码"), false}, {QStringLiteral(u"操作")}});
    // One row with two texts; the third column is left for the change button.
    model.setRows(QList<QStringList>{{account.user, password}});
    QTableWidget *table = SettingTable::make(model, this, {1, 1, 1});
    table->setObjectName(QStringLiteral("adminAccountTable"));
    fitRows(table, 1);
    auto *change = new QPushButton(texts.inLanguage(QStringLiteral(u"修改"), QStringLiteral("Change")), table);
    change->setObjectName(QStringLiteral("changeAdminAccount"));
    // The preparation has to come before open(), and it runs at each press, not once when the
    // panel is built.
    connect(change, &QPushButton::clicked, this, [this] {
        controller()->prepareAdminAccountSheet();
        AdminAccountSheetPage::open(this, controller());
    });
    table->setCellWidget(0, 2, change);
    content->addWidget(table);
}
