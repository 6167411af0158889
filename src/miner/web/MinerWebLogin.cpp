/*
 * Builds the addresses, token and page for two ways of signing in, with each function working from
 * its arguments alone. For the token way, the caller fetches roundNumUrl, passes the status and
 * body to parseRoundNum, joins the value to the password's digest with loginToken and puts the
 * result into tokenUrl. The other way needs just autoLoginPage, whose form carries the account
 * itself.
 */
#include "MinerWebLogin.h"

#include "miner/net/HttpUrl.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

constexpr int kDigestLength = 24;

// Gives the failures of parseRoundNum one shared prefix, so callers see the same wording whatever
// step failed.
Result<QString> failed(const QString &reason)
{
    return Result<QString>::fail(QStringLiteral(u"获取随机数时发生错误: ") + reason);
}

// The member as a text, or nothing when it is absent or another kind of value.
std::optional<QString> textMember(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString MinerWebLogin::roundNumUrl(const QString &ip, qint64 nowMs)
{
    return HttpUrl::minerUrl(ip, QStringLiteral("/get_auth.cgi?num=") + QString::number(nowMs));
}

Result<QString> MinerWebLogin::parseRoundNum(int status, const QByteArray &body)
{
    if (status != 200)
        return failed(QStringLiteral(u"获取随机数失败，状态码: ") + QString::number(status));
    QString text = QString::fromUtf8(body);
    const qsizetype first = text.indexOf(QLatin1Char('{'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('}'));
    // A missing closing brace gives last = -1, which the second test catches, as it does a closing
    // brace that stands only before the first opening one.
    if (first < 0 || last < first)
        return failed(QStringLiteral("no JSON object in the reply"));
    text = text.mid(first, last - first + 1);
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // This also removes white space inside the quoted values, so the one-time value never contains
    // any.
    text.remove(whiteSpace);
    // The JSON parser refuses a trailing comma. For a text ending in ",}" the comma is at size -
    // 2, and removing that one character leaves the brace.
    if (text.endsWith(QStringLiteral(",}")))
        text.remove(text.size() - 2, 1);

    // The false argument turns exceptions off, so malformed text comes back as a discarded value
    // and is handled below.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return failed(QStringLiteral("the reply is not a JSON object"));
    const std::optional<QString> auth = textMember(json, "auth");
    if (!auth)
        return failed(QStringLiteral("\"auth\" is not a text"));
    // Only the presence of "code" as a text is required; its value is not used.
    if (!textMember(json, "code"))
        return failed(QStringLiteral("\"code\" is not a text"));
    return Result<QString>::ok(*auth);
}

QString MinerWebLogin::passwordDigest(const QString &password)
{
    // SHA-256 gives 64 hexadecimal characters, so the digest kept here covers the first 12 of its
    // 32 bytes.
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex())
        .left(kDigestLength);
}

QString MinerWebLogin::loginToken(const QString &roundNum, const QString &password)
{
    return roundNum + passwordDigest(password);
}

QString MinerWebLogin::tokenUrl(const QString &ip, const QString &token)
{
    return QStringLiteral("http://") + ip + QStringLiteral("?auth=") + token;
}

QString MinerWebLogin::autoLoginPage(const QString &ip, const QString &userName, const QString &password)
{
    const QString action = HttpUrl::minerUrl(ip, QStringLiteral("/dashboard.cgi")).toHtmlEscaped();
    // The values are filled in by one arg call with three arguments, which replaces the markers in
    // a single pass. Chained calls would also replace a "%3" that happened to be part of the user
    // name.
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html>\n"
                          "<head><meta charset=\"utf-8\"></head>\n"
                          "<body>\n"
                          "<form id=\"autoLoginForm\" action=\"%1\" method=\"post\">\n"
                          "<input type=\"hidden\" name=\"username\" value=\"%2\">\n"
                          "<input type=\"hidden\" name=\"password\" value=\"%3\">\n"
                          "</form>\n"
                          "<script>\n"
                          "setTimeout(function () { document.getElementById(\"autoLoginForm\").submit(); }, 50);\n"
                          "</script>\n"
                          "</body>\n"
                          "</html>\n")
        .arg(action, userName.toHtmlEscaped(), password.toHtmlEscaped());
}
