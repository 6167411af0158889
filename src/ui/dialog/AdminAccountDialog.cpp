/*
 * Shows a sheet asking for a user name and password and passes the outcome to a callback. open()
 * wraps the callback so that it can fire once, then gives ModalSheet a builder that creates the
 * fields, the buttons and the page around them. Save, Cancel and the destruction of the page all
 * end in the same finish function, and the first to reach it decides the answer. Nothing blocks:
 * open() returns while the answer is still pending.
 */
#include "AdminAccountDialog.h"

#include "core/i18n/Translator.h"
#include "fleet/TextFieldController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/AdminAccountFields.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The translation table has no entry for these; they follow the interface language.
QString ownText(const QString &chinese, const QString &english)
{
    return Translator::instance().inLanguage(chinese, english);
}

} // namespace

void AdminAccountDialog::open(QWidget *context, std::function<void(std::optional<AdminAccount>)> answer)
{
    // Whichever way the sheet ends, the answer is given once.
    auto pending = std::make_shared<std::function<void(std::optional<AdminAccount>)>>(std::move(answer));
    auto finish = [pending](std::optional<AdminAccount> account) {
        if (!*pending)
            return;
        // The callback is taken out and cleared before it runs, so a second finish, even one
        // triggered from inside the reply, finds nothing to call. An empty callback given to
        // open() also ends at the test above.
        const auto reply = std::move(*pending);
        *pending = nullptr;
        reply(std::move(account));
    };

    ModalSheet::Builder builder = [finish] {
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("admin_account_dialog"));
        auto *user = new TextFieldController(body);
        auto *password = new TextFieldController(body);

        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(16, 8, 16, 16);
        layout->setSpacing(12);
        auto *hint = new QLabel(body);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        layout->addWidget(hint);
        // The fields object is a local that ends with the builder, so the Save handler captures a
        // copy. It is given the layout after the hint was added, which puts the hint first.
        const AdminAccountFields fields(user, password, layout, body);

        auto *actions = new QWidget;
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(16, 0, 16, 16);
        row->addStretch(1);
        auto *cancel = new QPushButton(actions);
        cancel->setObjectName(QStringLiteral("adminCancel"));
        row->addWidget(cancel);
        auto *save = new QPushButton(actions);
        save->setObjectName(QStringLiteral("adminSave"));
        save->setDefault(true);
        row->addWidget(save);

        // Setting the texts inside the binding lets an open sheet follow a change of language.
        TranslationBinding::bind(body, [hint, cancel, save] {
            hint->setText(ownText(QStringLiteral(u"矿池指令和网页登录需要矿机的管理员账户。只询问一次, 加密保存在本机; "
                                                 u"可在 设置 > 登陆设置 中修改。"),
                                  QStringLiteral("Pool commands and the web login need the miners' administrator "
                                                 "account. It is asked for once and stored protected on this computer; "
                                                 "change it under Settings, Login Credentials.")));
            cancel->setText(TranslationBinding::tr(QStringLiteral(u"取消")));
            save->setText(TranslationBinding::tr(QStringLiteral(u"保存")));
        });

        SheetPage::Parts parts;
        // This is finished text rather than a key, chosen for the language in use when the sheet
        // is built.
        parts.titleKey = ownText(QStringLiteral(u"矿机管理员账户"), QStringLiteral("Miner administrator account"));
        parts.body = body;
        parts.actionBar = actions;
        auto *page = new SheetPage(parts);
        // The handlers reach the sheet through the page, and the guarded pointer turns close()
        // into a no-op once the page is gone.
        const QPointer<QWidget> self(page);
        const auto close = [self] {
            if (ModalSheet *sheet = self ? ModalSheet::of(self) : nullptr)
                sheet->close();
        };
        QObject::connect(cancel, &QPushButton::clicked, page, [close, finish] {
            close();
            finish(std::nullopt);
        });
        // A failed check returns before anything is closed or answered, so the sheet stays open
        // for another try. The account is copied out of the fields before close(), and it must
        // reach finish before the page is destroyed, because the destroyed handler would otherwise
        // answer with nothing first.
        QObject::connect(save, &QPushButton::clicked, page, [close, finish, user, password, fields] {
            if (!fields.validate())
                return;
            const AdminAccount account{user->text(), password->text()};
            close();
            finish(account);
        });
        // The close button and the sheet going away for any other reason count as Cancel.
        QObject::connect(page, &QObject::destroyed, page, [finish] { finish(std::nullopt); });
        return page;
    };

    ModalSheet::Options options;
    options.bounds.minDialogWidth = 400;
    options.bounds.maxDialogWidth = 480;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    // It goes with the page that asked, as a Cancel: the work waiting for the account went too.
    options.owner = context;
    ModalSheet::show(context, builder, options);
}
