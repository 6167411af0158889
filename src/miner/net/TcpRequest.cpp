/*
 * Runs one command exchange as a state machine driven by socket signals and a single timer. The
 * phase moves from Connecting to Writing to Reading, and the timer is restarted for each with that
 * phase's limit. Received bytes pass through take(), which bounds and decodes them, until
 * endOfStream() judges the result. Every outcome, good or bad, ends in finish(), which sets Done,
 * releases the socket and calls the handler. Signals that arrive after that are ignored because
 * the handlers check the phase first.
 */
#include "TcpRequest.h"

#include "core/log/Logger.h"
#include "miner/net/Ipv4Address.h"
#include "miner/net/ReplyLimit.h"
#include "miner/net/SocketEnd.h"
#include "miner/net/TcpLog.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

TcpRequest::TcpRequest(QString ip, int port, QString command, int respTimeout, int connectTimeout)
    : m_ip(std::move(ip))
    , m_port(port)
    , m_command(command.toUtf8())
    , m_respTimeout(respTimeout)
    , m_connectTimeout(connectTimeout)
    , m_decoder(QStringDecoder::Utf8)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which on a 15 s reply time-out is most of a second.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TcpRequest::onTimer);
}

TcpRequest::~TcpRequest()
{
    // Destroying an unfinished request releases the socket but does not call the handler; only
    // finish() does that.
    cleanUp();
}

void TcpRequest::start(Handler handler)
{
    // A second start() is ignored and its handler is dropped uncalled.
    if (m_phase != Phase::Idle) {
        return;
    }
    m_handler = std::move(handler);
    m_phase = Phase::Connecting;
    const auto address = Ipv4Address::parse(m_ip);
    if (!address || m_port < 1 || m_port > 65535) {
        // If abort() comes before the deferred call, the phase is Done by then and failConnect()
        // does nothing. Destroying the request cancels the call.
        const QString reason = address ? TcpLog::invalidPort(m_port) : TcpLog::notIpv4(m_ip);
        // Deferred so the caller never sees its handler run inside start().
        QTimer::singleShot(0, this, [this, reason] { failConnect(reason); });
        return;
    }

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &TcpRequest::onConnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TcpRequest::onBytesWritten);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpRequest::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpRequest::onErrorOccurred);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpRequest::endOfStream);
    // Armed before connecting, so finish() can stop it whichever signal comes first. A negative
    // limit becomes 0 and fires on the event loop's next pass.
    m_timer.start(std::max(0, m_connectTimeout));
    m_socket->connectToHost(*address, static_cast<quint16>(m_port));
}

void TcpRequest::abort()
{
    if (m_phase != Phase::Done) {
        finish(std::nullopt);
    }
}

void TcpRequest::onConnected()
{
    if (m_phase != Phase::Connecting) {
        return;
    }
    m_phase = Phase::Writing;
    m_end = std::make_unique<SocketEnd>(m_socket->socketDescriptor());
    // With nothing to write, no bytesWritten signal would come, so the step to Reading is made by
    // hand.
    if (m_command.isEmpty()) {
        onBytesWritten(0);
        return;
    }
    m_unflushed = m_command.size();
    // A flush that never completes would otherwise hang the request.
    m_timer.start(std::max(0, m_respTimeout));
    m_socket->write(m_command);
}

void TcpRequest::onBytesWritten(qint64 bytes)
{
    // The signal may report the command in parts: for 30 bytes sent as 20 and 10, the count goes
    // 30, 10, 0, and only then does Reading begin.
    m_unflushed -= bytes;
    if (m_phase == Phase::Writing && m_unflushed <= 0) {
        m_phase = Phase::Reading;
        // This limit covers the whole reply up to the peer's close; arriving data does not restart
        // it.
        m_timer.start(std::max(0, m_respTimeout));
    }
}

void TcpRequest::onReadyRead()
{
    if (m_phase == Phase::Done || !m_socket) {
        return;
    }
    // The result can be ignored: on false the request is already finished. Data that arrives while
    // still Writing is kept too.
    take(m_socket->readAll());
}

bool TcpRequest::take(const QByteArray &bytes)
{
    m_received += bytes.size();
    // Checked before decoding, so the oversized part never reaches the buffer. A reply of exactly
    // maxReplyBytes passes; one byte more ends the request.
    if (m_received > ReplyLimit::maxReplyBytes) {
        logger.i(TcpLog::replyTooLarge(m_ip, m_received));
        finish(std::nullopt);
        return false;
    }
    // The decoder keeps its state between calls, so a UTF-8 character split over two reads comes
    // out whole.
    m_buffer += m_decoder.decode(bytes);
    return true;
}

void TcpRequest::onErrorOccurred(QAbstractSocket::SocketError error)
{
    if (m_phase == Phase::Done) {
        return;
    }
    // Once connected, the peer's close is the normal end of a reply; during Connecting it is a
    // failed connect. The disconnected signal that follows finds the phase Done.
    if (error == QAbstractSocket::RemoteHostClosedError && m_phase != Phase::Connecting) {
        endOfStream();
        return;
    }
    const QString text = m_socket ? m_socket->errorString() : QString();
    if (m_phase == Phase::Connecting) {
        failConnect(text);
        return;
    }
    // Once connected, the connection's own listener sees the error.
    logger.i(TcpLog::networkError(text));
    finish(std::nullopt);
}

void TcpRequest::onTimer()
{
    switch (m_phase) {
    case Phase::Connecting:
        logger.i(TcpLog::connectTimedOut(m_connectTimeout));
        finish(std::nullopt);
        break;
    case Phase::Writing:
        failConnect(TcpLog::writeTimedOut());
        break;
    case Phase::Reading:
        logger.i(TcpLog::readTimedOut(m_respTimeout));
        finish(std::nullopt);
        break;
    case Phase::Idle:
    case Phase::Done:
        break;
    }
}

void TcpRequest::endOfStream()
{
    if (m_phase == Phase::Done) {
        return;
    }
    // Takes what is still unread before judging the end, so the last bytes are neither lost nor
    // missing from the logged count.
    if (m_socket && !take(m_socket->readAll())) {
        return;
    }
    // A reset discards even the text already received, since the reply may be cut off.
    if (m_end && m_end->wasReset()) {
        logger.i(TcpLog::resetMidReply(m_ip, m_received));
        finish(std::nullopt);
        return;
    }
    if (m_buffer.isEmpty()) {
        logger.i(TcpLog::closedWithoutData());
        finish(std::nullopt);
        return;
    }
    QString reply = std::move(m_buffer);
    // The empty check came before this, so a reply made only of NUL characters is delivered as an
    // empty string, not as no reply.
    reply.remove(QChar(u'\0'));
    finish(reply);
}

void TcpRequest::failConnect(const QString &reason)
{
    if (m_phase == Phase::Done) {
        return;
    }
    logger.i(TcpLog::connectFailed(m_connectTimeout, reason));
    finish(std::nullopt);
}

void TcpRequest::finish(const Reply &reply)
{
    // Set first, so signals raised during the clean-up are ignored.
    m_phase = Phase::Done;
    m_timer.stop();
    cleanUp();
    m_buffer.clear();
    // Moved to a local and called last: the handler sees a finished request, and an abort() from
    // inside it does nothing.
    Handler handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler) {
        handler(reply);
    }
}

void TcpRequest::cleanUp()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Closes the second descriptor; otherwise the connection would stay open after the socket is
    // gone.
    m_end.reset();
    if (m_socket) {
        // Comes before abort(), which can itself emit disconnected and lead back into
        // endOfStream().
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        // Not deleted here: this may run inside one of the socket's own signals.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}
