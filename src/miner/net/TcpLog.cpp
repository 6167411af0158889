/*
 * Builds the text of the TCP log lines and leaves the logging to the callers. Most are fixed
 * wording with values filled in; tryLine() also masks secrets before the reply is shown.
 */
#include "TcpLog.h"

#include "core/log/LogText.h"
#include "miner/net/ReplyLimit.h"

#include <QStringBuilder>

QString TcpLog::tryLine(int attempt, const std::optional<QString> &reply, const QStringList &secrets)
{
    // Logged for every request of a batch: built in one piece.
    const QString head = QStringLiteral(u"第") % QString::number(attempt) % QStringLiteral(u"次, 返回值: ");
    // No reply shows as "null", which keeps it apart from a reply that is empty text.
    if (!reply)
        return head % QLatin1String("null");
    QString shown = *reply;
    for (const QString &secret : secrets) {
        // Replacing an empty string would put the mask between all the characters of the reply.
        if (!secret.isEmpty())
            shown.replace(secret, QStringLiteral("******"));
    }
    return head % LogText::outside(shown);
}

QString TcpLog::retriesExhausted()
{
    // The 3 is fixed text, while the retry loop counts to TcpUtils::tries, so a change to one
    // needs the other changed as well.
    return QStringLiteral(u"重试[ 3 ]次后仍然失败");
}

QString TcpLog::connectFailed(int connectTimeoutMs, const QString &reason)
{
    return QStringLiteral(u"TCP 错误: 连接失败或超时 (timeout=%1 ms) -> ").arg(connectTimeoutMs) + reason;
}

QString TcpLog::connectTimedOut(int connectTimeoutMs)
{
    return QStringLiteral(u"TCP 错误: 连接超时 (timeout=%1 ms)").arg(connectTimeoutMs);
}

QString TcpLog::readTimedOut(int respTimeoutMs)
{
    return QStringLiteral(u"TCP 错误: 读取超时 (respTimeout=%1 ms)").arg(respTimeoutMs);
}

QString TcpLog::networkError(const QString &reason)
{
    return QStringLiteral(u"TCP 错误: 网络异常 -> ") + reason;
}

QString TcpLog::closedWithoutData()
{
    return QStringLiteral(u"TCP 警告: 连接关闭，但未收到任何数据");
}

QString TcpLog::replyTooLarge(const QString &ip, qint64 received)
{
    return QStringLiteral(u"TCP 错误: 回复过大, 已放弃 (ip=%1, 已收到 %2 字节, 上限 %3 字节)")
        .arg(ip)
        .arg(received)
        .arg(ReplyLimit::maxReplyBytes);
}

QString TcpLog::resetMidReply(const QString &ip, qint64 received)
{
    return QStringLiteral(u"TCP 错误: 连接被重置, 回复不完整 (ip=%1, 已收到 %2 字节)").arg(ip).arg(received);
}

QString TcpLog::notIpv4(const QString &ip)
{
    return QStringLiteral("Not an IPv4 address: %1").arg(ip);
}

QString TcpLog::invalidPort(int port)
{
    return QStringLiteral("Invalid port: %1").arg(port);
}

QString TcpLog::writeTimedOut()
{
    // Used as the reason in connectFailed(), so a stalled write is logged under the connect
    // failure line.
    return QStringLiteral("Socket operation timed out");
}
