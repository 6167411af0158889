/*
 * Runs one request in a fixed order: connect, send the whole command, then receive and decode
 * until the peer closes. run holds the socket for the whole exchange and passes it to each step.
 * Every wait goes through repeat, which cuts it into slices and gives nothing once a stop is
 * requested; the steps then return without logging. Other failures are logged where they are found
 * and end as an empty reply.
 */
#include "BlockingTcpExchange.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/Ipv4Address.h"
#include "miner/net/NativeSocket.h"
#include "miner/net/ReplyLimit.h"
#include "miner/net/StopRequest.h"
#include "miner/net/TcpLog.h"

#include <QDeadlineTimer>
#include <QStringDecoder>

#include <algorithm>
#include <array>

// The address string is held by reference, like the command's bytes, so it too must stay alive
// until run has returned.
BlockingTcpExchange::BlockingTcpExchange(const QString &ip, int port, QByteArrayView command, int respTimeout, int connectTimeout)
    : m_ip(ip)
    , m_port(port)
    , m_command(command)
    , m_respTimeout(respTimeout)
    , m_connectTimeout(connectTimeout)
{
}

BlockingTcpExchange::Reply BlockingTcpExchange::run()
{
    NativeSocket socket;
    if (!connect(socket) || !write(socket))
        return std::nullopt;
    return read(socket);
}

bool BlockingTcpExchange::connect(NativeSocket &socket)
{
    const std::optional<quint32> address = Ipv4Address::value(m_ip);
    // The port is checked before the cast to 16 bits further down, where 70000 would silently
    // become 4464.
    if (!address || m_port < 1 || m_port > 65535) {
        failConnect(address ? TcpLog::invalidPort(m_port) : TcpLog::notIpv4(m_ip));
        return false;
    }
    if (socket.open() != NativeSocket::Step::Done) {
        failConnect(socket.errorText());
        return false;
    }
    // QDeadlineTimer takes -1 as "never expires", so a negative time-out is raised to zero, which
    // still allows one attempt.
    const QDeadlineTimer deadline(std::max(0, m_connectTimeout), Qt::PreciseTimer);
    bool started = false;
    const std::optional<NativeSocket::Step> step = repeat(deadline, [&](int ms) {
        // Only the first slice starts the connection; later ones wait on the same pending attempt.
        if (started)
            return socket.waitConnected(ms);
        started = true;
        return socket.connectTo(*address, static_cast<quint16>(m_port), ms);
    });
    if (!step)
        return false;
    switch (*step) {
    case NativeSocket::Step::Done:
        return true;
    case NativeSocket::Step::InProgress:
        logger.i(TcpLog::connectTimedOut(m_connectTimeout));
        return false;
    default:
        failConnect(socket.errorText());
        return false;
    }
}

bool BlockingTcpExchange::write(NativeSocket &socket)
{
    const QByteArrayView bytes = m_command;
    // A flush that never completes would otherwise hang the request.
    const QDeadlineTimer deadline(std::max(0, m_respTimeout), Qt::PreciseTimer);
    // A send may take only part of the command. The next round continues behind the bytes already
    // moved, and all rounds share the one deadline.
    qint64 written = 0;
    while (written < bytes.size()) {
        qint64 moved = 0;
        const std::optional<NativeSocket::Step> step = repeat(
            deadline, [&](int ms) { return socket.send(bytes.constData() + written, bytes.size() - written, moved, ms); });
        if (!step)
            return false;
        switch (*step) {
        case NativeSocket::Step::Done:
            written += moved;
            break;
        case NativeSocket::Step::InProgress:
            failConnect(TcpLog::writeTimedOut());
            return false;
        case NativeSocket::Step::Closed:
        case NativeSocket::Step::Reset:
            // The miner has ended the connection: what it sent before that decides.
            return true;
        case NativeSocket::Step::Failed:
            logger.i(TcpLog::networkError(socket.errorText()));
            return false;
        }
    }
    return true;
}

BlockingTcpExchange::Reply BlockingTcpExchange::read(NativeSocket &socket)
{
    // Counted from the end of the flush.
    const QDeadlineTimer deadline(std::max(0, m_respTimeout), Qt::PreciseTimer);
    // The decoder keeps its state between chunks, so a UTF-8 character split across two receives
    // still comes out whole.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString buffer;
    qint64 received = 0;
    std::array<char, 16384> chunk;
    for (;;) {
        qint64 moved = 0;
        const std::optional<NativeSocket::Step> step
            = repeat(deadline, [&](int ms) { return socket.receive(chunk.data(), qint64(chunk.size()), moved, ms); });
        if (!step)
            return std::nullopt;
        switch (*step) {
        case NativeSocket::Step::Done:
            received += moved;
            // Counts raw bytes, not decoded characters. A reply of exactly the limit passes, and
            // the chunk that goes over it is never decoded.
            if (received > ReplyLimit::maxReplyBytes) {
                logger.i(TcpLog::replyTooLarge(m_ip, received));
                return std::nullopt;
            }
            buffer += decoder.decode(QByteArrayView(chunk.data(), moved));
            break;
        case NativeSocket::Step::InProgress:
            logger.i(TcpLog::readTimedOut(m_respTimeout));
            return std::nullopt;
        case NativeSocket::Step::Closed:
            // Tested before the NUL characters are removed, so a reply made only of NULs returns
            // an empty string and not the "no reply" value.
            if (buffer.isEmpty()) {
                logger.i(TcpLog::closedWithoutData());
                return std::nullopt;
            }
            buffer.remove(QChar(u'\0'));
            return buffer;
        // Unlike a close, a reset gives no assurance that the reply is complete, so the text
        // gathered so far is dropped.
        case NativeSocket::Step::Reset:
            logger.i(TcpLog::resetMidReply(m_ip, received));
            return std::nullopt;
        case NativeSocket::Step::Failed:
            logger.i(TcpLog::networkError(socket.errorText()));
            return std::nullopt;
        }
    }
}

template<typename Call>
std::optional<NativeSocket::Step> BlockingTcpExchange::repeat(const QDeadlineTimer &deadline, Call call)
{
    // At least 1, because std::clamp below needs its upper bound to be no smaller than its lower
    // one.
    const qint64 slice = std::max(1, Timeouts::current().interruptSliceMs);
    for (;;) {
        if (StopRequest::requested())
            return std::nullopt;
        // Rounded up, so the wait never ends before the deadline.
        const qint64 left = (deadline.remainingTimeNSecs() + 999'999) / 1'000'000;
        // With a slice of 100 and 250 ms left, the waits are at most about 100, 100 and 50 ms. An
        // expired deadline still gets one call of 1 ms.
        const NativeSocket::Step step = call(static_cast<int>(std::clamp<qint64>(left, 1, slice)));
        // The stop request is checked again after the call, so even a finished step is discarded,
        // and not logged, if the stop came during the wait.
        if (step != NativeSocket::Step::InProgress || deadline.hasExpired())
            return StopRequest::requested() ? std::nullopt : std::optional(step);
    }
}

void BlockingTcpExchange::failConnect(const QString &reason) const
{
    logger.i(TcpLog::connectFailed(m_connectTimeout, reason));
}
