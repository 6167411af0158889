/*
 * Opens a miner's page already signed in, by one of two routes chosen from the CPU text. A text
 * with "V410" needs a password only, the stored one or else the administrator's, which goes
 * through _computeHashAndConcat and _getRoundNum into a signed URL. Any other text puts the
 * administrator's user and password into a local page written by m_pages. Both routes end in open.
 * Prompt answers and the miner's reply arrive through callbacks, so the steps are chained and the
 * prompt's callbacks guard against this object being gone.
 */
#include "WebLoginAction.h"

#include "core/db/LoginCredentialsDao.h"
#include "core/log/Logger.h"
#include "core/security/AdminAccountPrompt.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "core/service/UnreadablePasswords.h"
#include "core/util/Timeouts.h"
#include "fleet/FleetView.h"
#include "fleet/GridRow.h"
#include "fleet/UrlOpener.h"
#include "miner/net/HttpClient.h"
#include "miner/net/Ipv4Address.h"
#include "miner/web/MinerWebLogin.h"
#include "miner/web/WebLoginPages.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

WebLoginAction::WebLoginAction(QObject *parent)
    : QObject(parent)
    , m_pages(new WebLoginPages(this))
{
}

void WebLoginAction::openMinerByGoogle(const QString &ip, const std::optional<QString> &cpu)
{
    // The alarm suffix has to go first, since the cell's full text would fail the IPv4 check.
    const QString address = GridRow::bareAddress(ip);
    // Only an IPv4 literal is ever contacted, by us or by the browser.
    if (!Ipv4Address::parse(address)) {
        logFailure(address, QStringLiteral("not an IPv4 address"));
        return;
    }
    const QPointer<WebLoginAction> guard(this);
    // If this object is gone there is no page left to alert, but the static logFailure can still
    // record the failure.
    const auto failed = [guard, address](const QString &message) {
        if (guard)
            guard->refuse(address, message);
        else
            logFailure(address, message);
    };
    // The match is case-sensitive, and a missing CPU text counts as no match and takes the form
    // page.
    const bool v410 = cpu && cpu->contains(QStringLiteral("V410"));
    if (!v410) {
        AdminAccountPrompt::withAccount(
            m_view,
            [guard, address](const AdminAccount &account) {
                if (guard)
                    guard->openAutoLoginPage(address, account.user, account.password);
            },
            failed);
        return;
    }
    // A stored password, even an empty one, goes before the administrator account.
    const Result<std::optional<QString>> stored = storedPassword();
    if (!stored) {
        refuse(address, stored.error());
        return;
    }
    if (stored.value()) {
        openWithToken(address, *stored.value());
        return;
    }
    AdminAccountPrompt::withAccount(
        m_view,
        [guard, address](const AdminAccount &account) {
            if (guard)
                guard->openWithToken(address, account.password);
        },
        failed);
}

void WebLoginAction::_computeHashAndConcat(const QString &ip, const QString &password, Done done)
{
    // The reply comes after this function has returned, so the password and done are held by value
    // in the callback. A failure is passed on as it came.
    _getRoundNum(ip, [password, done = std::move(done)](const Result<QString> &roundNum) {
        if (!roundNum) {
            done(roundNum);
            return;
        }
        done(Result<QString>::ok(MinerWebLogin::loginToken(roundNum.value(), password)));
    });
}

void WebLoginAction::_getRoundNum(const QString &ip, Done done)
{
    const HttpClient client(HttpClient::Options::uniform(Timeouts::current().webLoginRequestMs));
    const HttpRequest request = HttpRequest::get(MinerWebLogin::roundNumUrl(ip, QDateTime::currentMSecsSinceEpoch()));
    client.sendAsync(this, request, [done = std::move(done)](const HttpOutcome &outcome) {
        // Only a request that got no response fails here; an HTTP error status is left to
        // parseRoundNum, which receives both status and body.
        if (!outcome) {
            done(Result<QString>::fail(QStringLiteral(u"获取随机数时发生错误: ") + outcome.failure().text));
            return;
        }
        done(MinerWebLogin::parseRoundNum(outcome.response().status, outcome.response().body));
    });
}

void WebLoginAction::openAutoLoginPage(const QString &ip, const QString &userName, const QString &password)
{
    const Result<QString> path = m_pages->write(MinerWebLogin::autoLoginPage(ip, userName, password));
    if (!path) {
        logFailure(ip, path.error());
        return;
    }
    // The path needs fromLocalFile: a QUrl made from the bare path would lack the file scheme by
    // which the desktop picks its handler.
    if (!open(QUrl::fromLocalFile(path.value())))
        logFailure(ip, QStringLiteral(u"无法打开 ") + path.value());
}

void WebLoginAction::openWithToken(const QString &ip, const QString &password)
{
    // Only the address is captured; open and logFailure are static, so the callback does not need
    // this object.
    _computeHashAndConcat(ip, password, [ip](const Result<QString> &token) {
        if (!token) {
            logFailure(ip, token.error());
            return;
        }
        // The signed URL is handed on and forgotten; it is never logged.
        if (!open(QUrl(MinerWebLogin::tokenUrl(ip, token.value())))) {
            // Names the address alone, because the full URL contains the token.
            const QString error = QStringLiteral(u"无法打开 ") + ip;
            logger.i(error);
            logFailure(ip, error);
        }
    });
}

Result<std::optional<QString>> WebLoginAction::storedPassword()
{
    using Stored = Result<std::optional<QString>>;
    DbService *db = DbService::to();
    // No database is treated like no stored record, so the administrator account is used.
    if (!db)
        return Stored::ok(std::nullopt);
    const Result<LoginCredentialsModel> stored = db->loginCredentialsDao().getLoginCredentials();
    if (!stored) {
        // A table that cannot be read may hold the password: nothing goes in its place.
        logger.i(QStringLiteral("login credentials: ") + stored.error());
        return Stored::fail(UnreadablePasswords::loginTableRefusal());
    }
    // Checked before the password is returned, since an unreadable one could otherwise pass for a
    // missing one and let the administrator's password take its place.
    if (stored.value().passwordUnreadable)
        return Stored::fail(UnreadablePasswords::loginCredentialsRefusal());
    return Stored::ok(stored.value().password);
}

void WebLoginAction::refuse(const QString &ip, const QString &message)
{
    // Logged first and regardless of the view, so a refusal leaves a trace even when no page can
    // show it.
    logFailure(ip, message);
    if (m_view)
        m_view->alert(QStringLiteral(u"错误"), message);
}

bool WebLoginAction::open(const QUrl &url)
{
    UrlOpener *opener = ServiceRegistry::instance().find<UrlOpener>();
    // A missing opener and one that reports failure both give false, so callers handle them alike.
    return opener && opener->openUrl(url);
}

void WebLoginAction::logFailure(const QString &ip, const QString &error)
{
    logger.i(QStringLiteral(u"打开外部浏览器异常，ip: ") + ip + QStringLiteral(u"  异常信息: ") + error);
}
