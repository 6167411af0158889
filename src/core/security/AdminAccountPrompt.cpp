/*
 * Gets the account by the shortest way open. A stored one is handed to `use` before withAccount()
 * returns; a typed one goes through the view's dialog and AdminAccountStore::save() first, so
 * `use` never runs with an answer that could not be stored.
 */
#include "AdminAccountPrompt.h"

#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"

void AdminAccountPrompt::withAccount(AdminAccountView *view, std::function<void(const AdminAccount &)> use,
                                     std::function<void(const QString &message)> failed)
{
    const auto fail = [failed](const QString &message) {
        logger.i(message);
        if (failed)
            failed(message);
    };
    const Result<std::optional<AdminAccount>> stored = AdminAccountStore::load();
    if (!stored) {
        // An unreadable protected value is never replaced behind the operator's back, nor
        // sent in its place: the operator hears why, in the interface language.
        logger.i(stored.error());
        // Not sent through fail(), because the log gets the technical reason and the caller the
        // translated text.
        if (failed)
            failed(Translator::instance().translate(QStringLiteral(u"管理员账户密码无法读取")));
        return;
    }
    if (stored.value()) {
        use(*stored.value());
        return;
    }
    if (!view) {
        logger.i(QStringLiteral(u"管理员账户未设置"));
        return;
    }
    // The answer may arrive after withAccount() has returned, so both callbacks are captured by
    // value and nothing here refers to its locals or parameters.
    view->askAdminAccount([use = std::move(use), fail](std::optional<AdminAccount> answer) {
        if (!answer) {
            logger.i(QStringLiteral(u"取消输入管理员账户"));
            return;
        }
        const OperatorAlerts::ToldByCaller told; // the refusal below says why
        const Result<void> saved = AdminAccountStore::save(*answer);
        if (!saved) {
            fail(Translator::instance().inLanguage(QStringLiteral(u"管理员账户未保存: "),
                                                   QStringLiteral("The administrator account was not saved: "))
                 + saved.error());
            return;
        }
        logger.i(QStringLiteral(u"管理员账户已保存"));
        use(*answer);
    });
}
