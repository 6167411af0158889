#pragma once

#include "support/FakeHttpExchange.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>

class FakeHttpServer;
class QTcpSocket;

// One accepted connection of the fake web server: reads one request, answers it as its
// route says, then closes.
class FakeHttpConnection : public QObject
{
    Q_OBJECT

public:
    FakeHttpConnection(QTcpSocket *socket, FakeHttpServer *server, QObject *parent);

    // The request at the start of `bytes`, once all of it has arrived; nothing while more is
    // to come. A malformed head gives a request with an empty method.
    static std::optional<FakeHttpRequest> parse(const QByteArray &bytes);
    static QByteArray serialize(const FakeHttpResponse &response);

private:
    void onReadyRead();
    void answer(const FakeHttpResponse &response);

    QTcpSocket *m_socket;
    FakeHttpServer *m_server;
    QByteArray m_received;
    bool m_answered = false;
    QTimer m_lifetime;
};
