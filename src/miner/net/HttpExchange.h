#pragma once

#include "miner/net/HttpClient.h"
#include "miner/net/HttpOutcome.h"
#include "miner/net/HttpRequest.h"
#include "miner/net/HttpResponseReader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpSocket;
class SocketEnd;

// One try of one request on the caller's event loop: HTTP/1.1 over one TCP connection of
// its own ("Connection: close"), with the client's three limits and its bounds on the reply.
// Exactly one connection is made per try: nothing is sent again behind the caller's back.
// The handler is called exactly once, never from inside start().
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    HttpExchange(HttpRequest request, const HttpClient::Options &options);
    ~HttpExchange() override;

    void start(HttpClient::Handler handler);
    // Ends the exchange at once as Stopped.
    void abort();

private:
    enum class Phase {
        Idle,
        Connecting,
        Sending,
        Receiving,
        Done,
    };

    void onConnected();
    void pump();
    void onReadyRead();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onTimer();
    void enter(Phase phase);
    void judge(HttpResponseReader::State state);
    void fail(HttpFailure::Kind kind, const QString &text);
    void finish(const HttpOutcome &outcome);
    void closeSocket();

    const HttpRequest m_request;
    const HttpClient::Options m_options;
    HttpClient::Handler m_handler;
    Phase m_phase = Phase::Idle;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<SocketEnd> m_end;
    QTimer m_timer;
    // What goes out, in order, and how far it has been handed to the socket.
    QList<QByteArray> m_outgoing;
    qsizetype m_piece = 0;
    qint64 m_pieceOffset = 0;
    std::optional<HttpResponseReader> m_reader;
};
