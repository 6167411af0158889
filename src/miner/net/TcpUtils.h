#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// One exchange with a miner's TCP management interface: connect, write one command, read
// until the miner closes. No state between calls, one connection per command, never throws:
// every failure is logged and yields no text.
//
// Addresses are IPv4 literals with decimal octets; a host name is never resolved.
//
// Two forms:
// - blocking, for worker threads: a plain socket of the platform and short waits, no event
//   loop, so one request costs a few system calls; it ends promptly (no text) once the work
//   on the calling thread is asked to stop (StopRequest). Never call it on the UI thread.
// - asynchronous, for the UI thread: returns at once and calls `done` later on the caller's
//   thread, unless `context` was destroyed first (then the request is dropped silently).
class TcpUtils
{
public:
    using Reply = std::optional<QString>;
    using ReplyHandler = std::function<void(const Reply &reply)>;

    static constexpr int tries = 3;

    // The whole reply with every NUL removed, or no text.
    static Reply sendTcpRequest(const QString &ip,
                                int port,
                                const QString &command,
                                int respTimeout,
                                int connectTimeout);
    // The same with the command's UTF-8 bytes, for a caller that holds them already (the
    // firmware packets), so that a request makes no copy of them.
    static Reply sendTcpRequest(const QString &ip, int port, QByteArrayView command, int respTimeout, int connectTimeout);

    // Up to three tries, Timeouts::tcpRetryGapMs apart; the first present text, an empty one
    // included. Each of `secrets` is masked where a reply is logged.
    static Reply retryTcpRequest(const QString &ip,
                                 int port,
                                 const QString &command,
                                 int respTimeout,
                                 int connectTimeout,
                                 const QStringList &secrets = {});
    static Reply retryTcpRequest(const QString &ip,
                                 int port,
                                 QByteArrayView command,
                                 int respTimeout,
                                 int connectTimeout,
                                 const QStringList &secrets = {});

    static void sendTcpRequestAsync(QObject *context,
                                    const QString &ip,
                                    int port,
                                    const QString &command,
                                    int respTimeout,
                                    int connectTimeout,
                                    ReplyHandler done);

    static void retryTcpRequestAsync(QObject *context,
                                     const QString &ip,
                                     int port,
                                     const QString &command,
                                     int respTimeout,
                                     int connectTimeout,
                                     ReplyHandler done);
};
