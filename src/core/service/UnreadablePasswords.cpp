/*
 * Gathers the stored passwords that cannot be read into one operator alert and supplies the
 * translated refusal texts. raiseAlert asks three places in turn, the pool presets, the login
 * table and the administrator account; each adds at most one entry to a list, and an empty list
 * means no alert. The refusal methods only translate: they look nothing up, so the caller decides
 * when one applies.
 */
#include "UnreadablePasswords.h"

#include "core/db/LoginCredentialsDao.h"
#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"
#include "core/security/AdminAccount.h"
#include "core/security/SecretProtector.h"
#include "core/service/PlaceService.h"

#include <QStringList>

#include <algorithm>

void UnreadablePasswords::raiseAlert(const PlaceService &places, const LoginCredentialsDao *logins)
{
    const Translator &texts = Translator::instance();
    QStringList kinds;
    QStringList presets;
    for (const PoolModel &pool : places.poolsWithUnreadablePassword())
        presets.append(pool.name.value_or(QString()));
    // A preset without a name still added an empty entry above, so an empty list really means that
    // no preset was reported.
    if (!presets.isEmpty())
        kinds.append(texts.translate(QStringLiteral(u"矿池预设"), {{QStringLiteral("names"), presets.join(QStringLiteral(", "))}}));
    if (logins) {
        // A table that cannot be read may hold the passwords as well.
        const Result<QList<LoginCredentialsModel>> stored = logins->getLoginCredentialsList();
        // The failed result is tested first, because value() may be read only after a success; one
        // unreadable login is enough to name the whole kind.
        if (!stored || std::any_of(stored.value().cbegin(), stored.value().cend(),
                                  [](const LoginCredentialsModel &login) { return login.passwordUnreadable; }))
            kinds.append(texts.translate(QStringLiteral(u"登录凭据")));
    }
    if (AdminAccountStore::summary().password == AdminAccountSummary::Password::Unreadable)
        kinds.append(texts.translate(QStringLiteral(u"管理员账户")));
    if (kinds.isEmpty())
        return;
    OperatorAlerts::instance().raiseOnce(
        QStringLiteral("unreadable passwords"),
        texts.translate(QStringLiteral(u"已保存的密码无法读取"),
                        {{QStringLiteral("what"), kinds.join(QStringLiteral("; "))},
                         {QStringLiteral("path"), SecretProtector::keyFilePath()}}));
}

QString UnreadablePasswords::poolRefusal(const QString &presetName)
{
    return Translator::instance().translate(QStringLiteral(u"矿池密码无法读取"), {{QStringLiteral("name"), presetName}});
}

QString UnreadablePasswords::loginCredentialsRefusal()
{
    return Translator::instance().translate(QStringLiteral(u"登录凭据密码无法读取"));
}

QString UnreadablePasswords::loginTableRefusal()
{
    return Translator::instance().translate(QStringLiteral(u"登录凭据无法读取"));
}
