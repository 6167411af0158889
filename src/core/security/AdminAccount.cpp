/*
 * Moves the administrator account between the program and two cache entries. save() checks the
 * account, has SecretProtector seal the password and writes both entries; load() reads them back
 * and unseals the password. summary() builds on load() and reduces its three outcomes (nothing
 * stored, an error, an account) to a user name and a state fit for display.
 */
#include "AdminAccount.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/security/SecretProtector.h"
#include "core/util/FieldText.h"

bool AdminAccount::isUsableField(const QString &text)
{
    return !text.isEmpty() && !FieldText::hasFieldSeparator(text) && !FieldText::hasControl(text);
}

Result<std::optional<AdminAccount>> AdminAccountStore::load()
{
    const HiCache &cache = HiCache::getInstance();
    const std::optional<QString> user = cache.get<QString>(PrefKeys::adminUserKey);
    const std::optional<QString> stored = cache.get<QString>(PrefKeys::adminPasswordKey);
    // Half an account counts as none, not as an error: when a first save() keeps the password but
    // not the user name, this still answers nullopt.
    if (!user || !stored || user->isEmpty() || stored->isEmpty())
        return Result<std::optional<AdminAccount>>::ok(std::nullopt);
    const Result<QString> password = SecretProtector::unprotect(*stored);
    if (!password)
        return Result<std::optional<AdminAccount>>::fail(QStringLiteral(u"管理员密码无法读取: ") + password.error());
    return Result<std::optional<AdminAccount>>::ok(AdminAccount{*user, password.value()});
}

AdminAccountSummary AdminAccountStore::summary()
{
    const Result<std::optional<AdminAccount>> stored = load();
    // load() gives no account on an error, so the user name is fetched from the cache directly; it
    // is stored unprotected.
    if (!stored)
        return {HiCache::getInstance().get<QString>(PrefKeys::adminUserKey).value_or(QString()),
                AdminAccountSummary::Password::Unreadable};
    if (!stored.value())
        return {};
    return {stored.value()->user, AdminAccountSummary::Password::Stored};
}

Result<void> AdminAccountStore::save(const AdminAccount &account)
{
    if (!account.isUsable())
        return Result<void>::fail(QStringLiteral(u"管理员账户无效"));
    const Result<QString> protectedPassword = SecretProtector::protect(account.password);
    if (!protectedPassword)
        return Result<void>::fail(QStringLiteral(u"管理员密码无法加密: ") + protectedPassword.error());
    HiCache &cache = HiCache::getInstance();
    const Result<void> password = cache.setString(PrefKeys::adminPasswordKey, protectedPassword.value());
    // The user name is written only once the password was kept; otherwise the password's error is
    // passed on as the result.
    const Result<void> user = password ? cache.setString(PrefKeys::adminUserKey, account.user) : password;
    // The store's reason alone: whoever shows it says what was not saved, in the interface language.
    return user;
}
