#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The log lines of the TCP exchange, shared by its blocking and asynchronous forms.
class TcpLog
{
public:
    // The reply with each of `secrets` masked: a miner may echo the command it was sent.
    static QString tryLine(int attempt, const std::optional<QString> &reply, const QStringList &secrets = {});
    static QString retriesExhausted();

    static QString connectFailed(int connectTimeoutMs, const QString &reason);
    static QString connectTimedOut(int connectTimeoutMs);
    static QString readTimedOut(int respTimeoutMs);
    static QString networkError(const QString &reason);
    static QString closedWithoutData();
    static QString replyTooLarge(const QString &ip, qint64 received);
    static QString resetMidReply(const QString &ip, qint64 received);
    // Why an address or port cannot be connected to at all.
    static QString notIpv4(const QString &ip);
    static QString invalidPort(int port);
    // The words a write that never completes ends with.
    static QString writeTimedOut();
};
