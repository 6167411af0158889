/*
 * Drives one connection through connecting, sending and receiving, moved on by the socket's
 * signals and a single timer that is restarted for each phase. Outgoing pieces are fed to the
 * socket as its queue drains, and incoming bytes go to the response reader, whose state decides
 * when the exchange ends. Success, failure, time-out and abort all end in finish(), which releases
 * the socket and the reader before it calls the handler. The phase is the shared guard: slots
 * check it first, because the reader no longer exists once the exchange is done.
 */
#include "HttpExchange.h"

#include "miner/net/HttpRequestWriter.h"
#include "miner/net/HttpUrl.h"
#include "miner/net/Ipv4Address.h"
#include "miner/net/SocketEnd.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

// Qt reads no further ahead than this: the reader bounds the rest.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// The request is handed to the socket in slices, so an upload is never copied whole.
constexpr qint64 kSliceBytes = 64 * 1024;
// Checked before each slice is queued, so the socket's queue stays below 256 + 64 = 320 KiB.
constexpr qint64 kQueuedBytes = 4 * kSliceBytes;

// Takes capitals only, so the caller upper-cases first: "get" then passes, while an empty method
// or one with a space, which would break up the request line, is refused.
bool methodIsValid(const QByteArray &method)
{
    return !method.isEmpty() && std::all_of(method.cbegin(), method.cend(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

HttpExchange::HttpExchange(HttpRequest request, const HttpClient::Options &options)
    : m_request(std::move(request))
    , m_options(options)
{
    // One shot per phase: enter() starts it again with the next phase's limit.
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: 500 ms of a 10 s limit.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HttpExchange::onTimer);
}

HttpExchange::~HttpExchange()
{
    // Destroying an unfinished exchange is silent: the handler is dropped and no outcome is
    // reported.
    m_handler = nullptr;
    closeSocket();
}

void HttpExchange::start(HttpClient::Handler handler)
{
    // An exchange is good for one start; a second call is ignored and its handler dropped.
    if (m_phase != Phase::Idle)
        return;
    m_handler = std::move(handler);
    // Set before the checks below, so an abort() that comes before the deferred failure ends the
    // exchange, and the later fail() then finds it done.
    m_phase = Phase::Connecting;

    const std::optional<QUrl> url = HttpUrl::parse(m_request.url);
    const QByteArray method = m_request.method.toUpper();
    if (!url || !methodIsValid(method)) {
        const QString text = url ? QStringLiteral("Invalid method: ") + QString::fromLatin1(m_request.method)
                                 : QStringLiteral("Not an http URL with an IPv4 address: ") + m_request.url;
        // Deferred so the caller never sees its handler run inside start().
        QTimer::singleShot(0, this, [this, text] { fail(HttpFailure::Kind::InvalidRequest, text); });
        return;
    }
    m_outgoing = HttpRequestWriter::pieces(m_request, *url);
    // The head and the body each get the full bound. After HEAD the reader expects no body, even
    // if the reply states a length.
    m_reader.emplace(m_options.maxReplyBytes, m_options.maxReplyBytes, method == "HEAD");

    m_socket = new QTcpSocket(this);
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QTcpSocket::connected, this, &HttpExchange::onConnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpExchange::pump);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onErrorOccurred);
    // A limit of 0 or less expires on the next pass of the event loop; it does not mean "no
    // limit".
    m_timer.start(std::max(0, m_options.connectTimeoutMs));
    m_socket->connectToHost(*Ipv4Address::parse(url->host()), static_cast<quint16>(url->port(80)));
}

void HttpExchange::onConnected()
{
    if (m_phase != Phase::Connecting)
        return;
    // Taken now because the descriptor is only available while the socket is connected;
    // onDisconnected() needs it later to tell a reset from a normal close.
    m_end = std::make_unique<SocketEnd>(m_socket->socketDescriptor());
    enter(Phase::Sending);
    // The first slices must be pushed here: bytesWritten, which calls pump() from then on, fires
    // only after something has been written.
    pump();
}

// Tops up the socket's queue and returns; each bytesWritten signal calls it again until all pieces
// are out. m_piece and m_pieceOffset remember the place in between.
void HttpExchange::pump()
{
    if (m_phase != Phase::Sending || !m_socket)
        return;
    while (m_piece < m_outgoing.size() && m_socket->bytesToWrite() < kQueuedBytes) {
        const QByteArray &piece = m_outgoing.at(m_piece);
        // A piece of 150 KiB goes out as 64, 64 and 22 KiB. An empty piece gives length 0, so
        // nothing is written and the code below steps past it.
        const qint64 length = std::min(kSliceBytes, piece.size() - m_pieceOffset);
        if (length > 0 && m_socket->write(piece.constData() + m_pieceOffset, length) != length)
            return; // the socket reports its error itself
        m_pieceOffset += length;
        if (m_pieceOffset >= piece.size()) {
            ++m_piece;
            m_pieceOffset = 0;
        }
    }
    // Sending ends only when the socket's own queue is empty too, so bytes still waiting there
    // count against the send limit and not the receive limit.
    if (m_piece >= m_outgoing.size() && m_socket->bytesToWrite() == 0) {
        m_outgoing.clear();
        enter(Phase::Receiving);
    }
}

void HttpExchange::onReadyRead()
{
    // A reply may come before the request has gone out whole (a refusal): it counts.
    if (m_phase != Phase::Sending && m_phase != Phase::Receiving)
        return;
    // This may end the exchange and run the handler, so nothing may follow it here.
    judge(m_reader->feed(m_socket->readAll()));
}

void HttpExchange::onDisconnected()
{
    if (m_phase != Phase::Sending && m_phase != Phase::Receiving)
        return;
    // Bytes that arrived just before the close are still in the socket's buffer. The state is not
    // judged yet, because a reset has to be ruled out first.
    m_reader->feed(m_socket->readAll());
    // Without this check, a body that runs to the close would pass as complete when a reset had
    // cut it short. A reply already complete by its length or last chunk is kept in spite of the
    // reset.
    if (m_reader->state() == HttpResponseReader::State::Reading && m_end && m_end->wasReset()) {
        fail(HttpFailure::Kind::Connection, QStringLiteral("Connection reset by the peer"));
        return;
    }
    // If the feed above completed or failed the reply, end() leaves that state as it is.
    judge(m_reader->end());
}

void HttpExchange::onErrorOccurred(QAbstractSocket::SocketError error)
{
    if (m_phase == Phase::Done || m_phase == Phase::Idle)
        return;
    // The peer's close, normal or a reset, is judged once the socket is disconnected.
    if (error == QAbstractSocket::RemoteHostClosedError && m_phase != Phase::Connecting) {
        // If the socket is already unconnected the reply is judged now; a disconnected signal that
        // still follows is ignored because the phase is then Done. Otherwise that signal does the
        // judging.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
        return;
    }
    fail(HttpFailure::Kind::Connection, m_socket->errorString());
}

void HttpExchange::onTimer()
{
    switch (m_phase) {
    case Phase::Connecting:
        fail(HttpFailure::Kind::ConnectTimeout, QStringLiteral("Connect timed out after %1 ms").arg(m_options.connectTimeoutMs));
        break;
    case Phase::Sending:
        fail(HttpFailure::Kind::SendTimeout, QStringLiteral("Send timed out after %1 ms").arg(m_options.sendTimeoutMs));
        break;
    case Phase::Receiving:
        fail(HttpFailure::Kind::ReceiveTimeout, QStringLiteral("Receive timed out after %1 ms").arg(m_options.receiveTimeoutMs));
        break;
    case Phase::Idle:
    case Phase::Done:
        break;
    }
}

// Moves on to Sending or Receiving and restarts the timer, so time left over from one phase is not
// carried into the next. Receiving is entered once, so its limit covers the whole reply and not
// the gap between two reads.
void HttpExchange::enter(Phase phase)
{
    m_phase = phase;
    m_timer.start(std::max(0, phase == Phase::Sending ? m_options.sendTimeoutMs : m_options.receiveTimeoutMs));
}

void HttpExchange::judge(HttpResponseReader::State state)
{
    switch (state) {
    // More bytes are needed; the timer keeps running.
    case HttpResponseReader::State::Reading:
        break;
    case HttpResponseReader::State::Complete:
        finish(HttpOutcome::ok(m_reader->takeResponse()));
        break;
    case HttpResponseReader::State::Failed:
        fail(m_reader->failureKind(), m_reader->error());
        break;
    }
}

void HttpExchange::abort()
{
    fail(HttpFailure::Kind::Stopped, QStringLiteral("Stopped"));
}

// The first ending wins: once the exchange is done, a late time-out, error or abort changes
// nothing.
void HttpExchange::fail(HttpFailure::Kind kind, const QString &text)
{
    if (m_phase == Phase::Done)
        return;
    finish(HttpOutcome::fail(kind, text));
}

void HttpExchange::finish(const HttpOutcome &outcome)
{
    // Set first, so that anything triggered by the clean-up below finds the exchange already over.
    m_phase = Phase::Done;
    m_timer.stop();
    closeSocket();
    m_outgoing.clear();
    m_reader.reset();
    // Moved to a local so that the handler may destroy this exchange while it runs. No member may
    // be touched after the call.
    HttpClient::Handler handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler)
        handler(outcome);
}

void HttpExchange::closeSocket()
{
    m_end.reset();
    if (!m_socket)
        return;
    // Disconnected before abort(), which can emit disconnected itself and would re-enter this
    // object.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    // Not deleted here: this may run inside one of the socket's own signals.
    m_socket->deleteLater();
    m_socket = nullptr;
}
