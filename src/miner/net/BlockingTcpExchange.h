#pragma once

#include "miner/net/NativeSocket.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

class QDeadlineTimer;

// One command exchange on a worker thread, over a plain socket of the platform: connect,
// write, read until the miner closes, each step bounded by its time-out. It waits in short
// slices and ends at once, with no text and no log line, when the work on the calling thread
// is asked to stop (StopRequest). The log lines are the asynchronous form's.
class BlockingTcpExchange
{
public:
    using Reply = std::optional<QString>;

    // `command` is the command's UTF-8 bytes, sent as they are; they must outlive the exchange.
    BlockingTcpExchange(const QString &ip, int port, QByteArrayView command, int respTimeout, int connectTimeout);

    Reply run();

private:
    // False when the request is over (logged) before its reply can be read.
    bool connect(NativeSocket &socket);
    bool write(NativeSocket &socket);
    Reply read(NativeSocket &socket);
    // Calls `call` with waits of one slice at most until it says more than InProgress or the
    // deadline has passed; nothing when a stop request came.
    template<typename Call>
    static std::optional<NativeSocket::Step> repeat(const QDeadlineTimer &deadline, Call call);
    void failConnect(const QString &reason) const;

    const QString &m_ip;
    const int m_port;
    const QByteArrayView m_command;
    const int m_respTimeout;
    const int m_connectTimeout;
};
