/*
 * Sends one command to a miner over TCP, either blocking the calling thread or through Qt's event
 * loop. The blocking text forms turn the command into UTF-8 and hand it to the byte forms, and the
 * retrying one repeats the single exchange, with the stop request looked at around every try. The
 * asynchronous forms create a request object on the heap and pass the reply to a handler, so no
 * result comes back from the call itself.
 */
#include "TcpUtils.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/BlockingTcpExchange.h"
#include "miner/net/StopRequest.h"
#include "miner/net/TcpLog.h"
#include "miner/net/TcpRequest.h"
#include "miner/net/TcpRetryRequest.h"

#include <QPointer>

TcpUtils::Reply TcpUtils::sendTcpRequest(const QString &ip, int port, const QString &command, int respTimeout, int connectTimeout)
{
    // The UTF-8 bytes are a temporary that lives until this statement ends, which covers the whole
    // blocking exchange; the view must not be kept longer.
    return sendTcpRequest(ip, port, QByteArrayView(command.toUtf8()), respTimeout, connectTimeout);
}

TcpUtils::Reply TcpUtils::sendTcpRequest(const QString &ip, int port, QByteArrayView command, int respTimeout, int connectTimeout)
{
    if (StopRequest::requested()) {
        return std::nullopt;
    }
    return BlockingTcpExchange(ip, port, command, respTimeout, connectTimeout).run();
}

TcpUtils::Reply TcpUtils::retryTcpRequest(const QString &ip, int port, const QString &command, int respTimeout, int connectTimeout,
                                          const QStringList &secrets)
{
    return retryTcpRequest(ip, port, QByteArrayView(command.toUtf8()), respTimeout, connectTimeout, secrets);
}

TcpUtils::Reply TcpUtils::retryTcpRequest(const QString &ip, int port, QByteArrayView command, int respTimeout, int connectTimeout,
                                          const QStringList &secrets)
{
    for (int attempt = 1; attempt <= tries; ++attempt) {
        const Reply reply = sendTcpRequest(ip, port, command, respTimeout, connectTimeout);
        // Looked at before the reply is logged or returned, so once a stop is requested even a
        // text that has just arrived is dropped.
        if (StopRequest::requested()) {
            return std::nullopt;
        }
        logger.i(TcpLog::tryLine(attempt, reply, secrets));
        // Tests presence, not content: an empty text ends the tries too.
        if (reply) {
            return reply;
        }
        // No gap follows the last try, so three failed tries wait twice.
        if (attempt < tries && !StopRequest::sleep(Timeouts::current().tcpRetryGapMs)) {
            return std::nullopt;
        }
    }
    logger.i(TcpLog::retriesExhausted());
    return std::nullopt;
}

void TcpUtils::sendTcpRequestAsync(QObject *context,
                                   const QString &ip,
                                   int port,
                                   const QString &command,
                                   int respTimeout,
                                   int connectTimeout,
                                   ReplyHandler done)
{
    auto *request = new TcpRequest(ip, port, command, respTimeout, connectTimeout);
    const QPointer<QObject> guard(context);
    // A cleared guard looks the same as one made from null; this flag keeps a call without a
    // context from being taken for one whose context was destroyed.
    const bool guarded = context != nullptr;
    if (context) {
        // The caller went away: end the exchange now, nobody is left to hear it.
        QObject::connect(context, &QObject::destroyed, request, &TcpRequest::abort);
    }
    request->start([request, guard, guarded, done = std::move(done)](const Reply &reply) {
        // Deletion is put off to the event loop because the request may still be running the code
        // that called this handler.
        request->deleteLater();
        if (done && (!guarded || guard)) {
            done(reply);
        }
    });
}

void TcpUtils::retryTcpRequestAsync(QObject *context,
                                    const QString &ip,
                                    int port,
                                    const QString &command,
                                    int respTimeout,
                                    int connectTimeout,
                                    ReplyHandler done)
{
    auto *retry = new TcpRetryRequest(context, ip, port, command, respTimeout, connectTimeout, std::move(done));
    retry->start();
}
