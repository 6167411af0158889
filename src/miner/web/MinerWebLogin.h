#pragma once

#include "core/util/Result.h"

#include <QByteArray>
#include <QString>

// The pieces of signing in to a miner's own web page: the one-time value of V410 boards and
// the login token built from it, and the auto-login page of every other miner. No network
// and no files here; nothing of it is logged.
class MinerWebLogin
{
public:
    MinerWebLogin() = delete;

    // "http://<ip>/get_auth.cgi?num=<nowMs>" on the miners' web port.
    static QString roundNumUrl(const QString &ip, qint64 nowMs);
    // The one-time value ("auth") of the miner's answer: the body from its first "{" to its
    // last "}", every run of white space removed and a comma before the closing brace
    // dropped, read as an object whose "auth" and "code" are texts. A status other than 200
    // or an unusable body fails with "获取随机数时发生错误: " and the reason.
    static Result<QString> parseRoundNum(int status, const QByteArray &body);

    // The first 24 lower-case hexadecimal characters of SHA-256 over the password's UTF-8.
    static QString passwordDigest(const QString &password);
    // The one-time value followed by the password's digest.
    static QString loginToken(const QString &roundNum, const QString &password);
    // "http://<ip>?auth=<token>".
    static QString tokenUrl(const QString &ip, const QString &token);

    // The page that posts the administrator account to the miner's login form
    // ("/dashboard.cgi" on the miners' web port) 50 ms after it has loaded; every value
    // HTML-escaped.
    static QString autoLoginPage(const QString &ip, const QString &userName, const QString &password);
};
